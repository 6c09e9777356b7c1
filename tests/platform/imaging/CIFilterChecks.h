// Helpers of the Core Image kernel tests: a filter applied by name to a
// picture and rendered over its output's extent, flat pictures, and pixels
// compared within a tolerance per channel.
#pragma once

#include "platform/imaging/CoreImageFilter.h"

#include <QtCore/QMap>
#include <QtGui/QImage>
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace kavio::test {

using FilterNumbers = QMap<QString, double>;

struct FilterOutput {
    QImage pixels;
    QRectF extent;
};

// The named filter's output for `input` with the given number inputs.
inline FilterOutput ApplyFilter(const QString& name, const FilterNumbers& numbers, const QImage& input) {
    using namespace CocoaLibMod;
    const CIFilterRef f = CIFilter::filterWithName(name);
    f->setValueForKey(CIImage::imageWithCGImage(input), QStringLiteral("inputImage"));
    for (auto it = numbers.begin(); it != numbers.end(); ++it) f->setValueForKey(it.value(), it.key());
    const CIImageRef out = f->outputImage();
    return {CIContext::context()->createCGImageFromRect(out, out->extent()), out->extent()};
}

// Premultiplied components of a pixel, 0..255, in the order red, green,
// blue, alpha.
using Components = std::array<double, 4>;

inline Components ComponentsOf(QRgb p) { return {double(qRed(p)), double(qGreen(p)), double(qBlue(p)), double(qAlpha(p))}; }

// The nearest pixel: alpha limited to 0..255, the colour to 0..alpha.
inline QRgb Pack(const Components& p) {
    const int a = int(std::lround(std::clamp(p[3], 0.0, 255.0)));
    auto c = [a](double v) { return int(std::lround(std::clamp(v, 0.0, double(a)))); };
    return qRgba(c(p[0]), c(p[1]), c(p[2]), a);
}

inline QImage FilledImage(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

inline ::testing::AssertionResult NearPixel(QRgb actual, QRgb expected, int tolerance) {
    const int d = std::max({std::abs(qRed(actual) - qRed(expected)), std::abs(qGreen(actual) - qGreen(expected)),
                            std::abs(qBlue(actual) - qBlue(expected)), std::abs(qAlpha(actual) - qAlpha(expected))});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << "actual " << actual << ", expected " << expected;
}

// A w × h picture of pseudo-random opaque colours (the same for the same seed).
inline QImage NoisyImage(int w, int h, uint32_t seed) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            image.setPixel(x, y, 0xff000000u | (seed >> 8));
        }
    return image;
}

struct KernelFixture {
    const char* label;
    QImage image;
};

// Pictures of w × h: a flat field, one white pixel in the middle of black,
// a step edge between two colours halfway across, and a colour with a
// half-transparent patch in it.
inline std::vector<KernelFixture> KernelFixtures(int w, int h) {
    QImage dot = FilledImage(w, h, qRgb(0, 0, 0));
    dot.setPixel(w / 2, h / 2, qRgb(255, 255, 255));
    QImage step = FilledImage(w, h, qRgb(30, 40, 50));
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x) step.setPixel(x, y, qRgb(220, 200, 180));
    QImage glass = FilledImage(w, h, qRgb(200, 120, 40));
    for (int y = h / 3; y < 2 * h / 3 + 1; ++y)
        for (int x = w / 5; x < 3 * w / 4; ++x) glass.setPixel(x, y, qPremultiply(qRgba(60, 180, 240, 128)));
    return {{"flat", FilledImage(w, h, qRgb(200, 100, 50))}, {"dot", dot}, {"step", step}, {"half-transparent", glass}};
}

// Every pixel of `actual` against expected(x, y); the first few misses are
// reported with `label`.
template <class Expected>
void ExpectPixels(const QImage& actual, Expected expected, int tolerance, const std::string& label) {
    int misses = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const ::testing::AssertionResult near = NearPixel(actual.pixel(x, y), expected(x, y), tolerance);
            if (!near && misses++ < 5) ADD_FAILURE() << label << " (" << x << ", " << y << "): " << near.message();
        }
}

} // namespace kavio::test
