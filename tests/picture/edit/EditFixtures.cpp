/*
 * Builds the test pictures, compares images and supplies a slow reference turn. Both builders
 * write premultiplied 32-bit pixels, the layout that the comparisons rely on when they read rows
 * as four bytes a pixel. Noise depends on its seed alone, so a failing case can be repeated. The
 * reference turn uses no tiles or threads, which leaves it independent of the code it is held
 * against.
 */
#include "EditFixtures.h"

#include <QtCore/QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>

namespace kavio::test {

Picture NoisePicture(int w, int h, unsigned seed, bool withAlpha) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator rng(seed);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const quint32 v = rng.generate();
            int a = 255;
            // The top byte decides alpha and the lower three the colour, so the two do not depend
            // on each other. Values below 64 of 256 are the quarter with alpha: 10 gives 40.
            if (withAlpha && (v >> 24) < 64) a = int(v >> 24) * 4; // 0, 4, ... 252
            line[x] = qPremultiply(qRgba(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff), a));
        }
    }
    return PictureObject::FromImage(image, 72, 72, 32, withAlpha);
}

// The list must hold at least w * h pixels; the index y * w + x is not checked.
Picture PictureOf(int w, int h, const std::vector<QRgb>& pixels) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] = qPremultiply(pixels[size_t(y * w + x)]);
    return PictureObject::FromImage(image);
}

const std::vector<Threading>& OneThreadAndMany() {
    static const std::vector<Threading> runs = {
        {"one thread", imaging::PixelPool::Limits{1, 0, 0}},
        {"many threads, tiles of 3 lines", imaging::PixelPool::Limits{8, 0, 3}},
        {"many threads, tiles of 1 line", imaging::PixelPool::Limits{8, 0, 1}},
    };
    return runs;
}

int MaxChannelDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // Shift 24 is alpha, so a difference in transparency counts like one in colour.
            for (int shift : {0, 8, 16, 24})
                worst = std::max(worst, std::abs(int((la[x] >> shift) & 0xff) - int((lb[x] >> shift) & 0xff)));
        }
    }
    return worst;
}

bool SameBytes(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * 4) != 0) return false;
    return true;
}

QImage PlainTurn(const QImage& src, double angle, bool enlarge, QRgb background) {
    const float s = float(std::sin(angle)), c = float(std::cos(angle));
    const int64_t w = src.width(), h = src.height();
    const int64_t cx = int64_t(double(w) * 0.5), cy = int64_t(double(h) * 0.5);
    int64_t mx = 0, my = 0;
    if (enlarge) {
        // Half of what the turned bounds exceed the source by, rounded up, is added on each side:
        // 40 x 40 at 45 degrees spans about 56.57, so 9 a side and 58 in all.
        mx = int64_t(std::ceil((std::fabs(double(w) * double(c)) + std::fabs(double(h) * double(s)) - double(w)) * 0.5));
        my = int64_t(std::ceil((std::fabs(double(h) * double(c)) + std::fabs(double(w) * double(s)) - double(h)) * 0.5));
    }
    QImage out(int(w + 2 * mx), int(h + 2 * my), QImage::Format_ARGB32_Premultiplied);
    for (int Y = 0; Y < out.height(); ++Y) {
        for (int X = 0; X < out.width(); ++X) {
            const int64_t j = X - mx, i = Y - my;
            // Works backwards from each result pixel to its source place, so the result has no
            // holes.
            const auto sx = int64_t(std::trunc(double(j - cx) * double(c) - double(i - cy) * double(s) + double(cx)));
            const auto sy = int64_t(std::trunc(double(j - cx) * double(s) + double(i - cy) * double(c) + double(cy)));
            // Truncation comes first, so a place at -0.4 becomes 0 and counts as inside, where
            // rounding down would make it background.
            const bool inside = sx >= 0 && sx < w && sy >= 0 && sy < h;
            out.setPixel(X, Y, inside ? src.pixel(int(sx), int(sy)) : background);
        }
    }
    return out;
}

} // namespace kavio::test
