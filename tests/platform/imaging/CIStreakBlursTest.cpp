// The motion and zoom blurs against the definitions they replaced, which
// took every sample of the line or streak bilinearly (up to 401 a pixel for
// the motion blur, 64 for the zoom blur): worked out here in double
// precision, as those kernels did, on a photo-like picture (smooth
// gradients, sharp-edged shapes, a thin line, a half-transparent band) and
// on noise. The running sums and the passes sample the same line or streak
// differently (the motion blur's taps on whole pixels along the line and
// interpolated across it; the zoom blur's samples geometrically spaced and
// read from the passes' own results), so pixels differ where the picture has
// sharp edges and thin lines, by up to a tenth of the range where the
// replaced kernels' few samples of a long streak skipped over a line; over
// the picture they stay within a level on average (whole-pixel lines: the
// same but for rounding). On noise, where every pixel is an edge, the motion
// blur stays within a few levels on average.
#include "CIFilterChecks.h"

#include "platform/imaging/CoreImageFilter.h"

#include <QtGui/QPainter>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

using namespace kavio;
using namespace kavio::CocoaLibMod;

namespace {

// Smooth gradients with sharp-edged shapes over them, a thin line and a
// half-transparent band, premultiplied.
QImage PhotoLike(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(40 + 180 * x / w, 60 + 150 * y / h, 200 - 120 * x / w));
    QPainter p(&image);
    p.fillRect(QRect(w / 8, h / 6, w / 5, h / 3), QColor(250, 240, 20));
    p.fillRect(QRect(w / 2, h / 2, w / 4, h / 5), QColor(10, 20, 120));
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(0, h - 10, w, 10);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(0, h - h / 8, w, h / 8), QColor(200, 30, 30, 128));
    return image;
}

// The picture by Core Image place, read bilinearly on premultiplied values
// between pixel centres, transparent outside.
class Bilinear {
public:
    explicit Bilinear(const QImage& image) : image_(image) {}
    test::Components At(double u, double v) const {
        u -= 0.5, v -= 0.5;
        const double fu = std::floor(u), fv = std::floor(v), wx = u - fu, wy = v - fv;
        const int x = int(fu), y = int(fv);
        test::Components out{};
        const double weights[4] = {(1 - wx) * (1 - wy), wx * (1 - wy), (1 - wx) * wy, wx * wy};
        const int dx[4] = {0, 1, 0, 1}, dy[4] = {0, 0, 1, 1};
        for (int k = 0; k < 4; ++k) {
            const test::Components p = test::ComponentsOf(Pixel(x + dx[k], y + dy[k]));
            for (int c = 0; c < 4; ++c) out[size_t(c)] += weights[k] * p[size_t(c)];
        }
        return out;
    }

private:
    QRgb Pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return 0;
        return image_.pixel(x, image_.height() - 1 - y);
    }
    const QImage& image_;
};

// The mean of n samples of the picture at place(k), k = 0..n − 1.
template <class Place>
QRgb MeanOf(const Bilinear& in, int n, Place place) {
    test::Components sum{};
    for (int k = 0; k < n; ++k) {
        const QPointF at = place(k);
        const test::Components p = in.At(at.x(), at.y());
        for (int c = 0; c < 4; ++c) sum[size_t(c)] += p[size_t(c)] / n;
    }
    return test::Pack(sum);
}

// The replaced motion blur: 2⌈r⌉ + 1 samples evenly from −r to r along the angle.
QRgb SampledMotion(const Bilinear& in, int x, int y, double r, double angle) {
    const int n = 2 * int(std::ceil(r)) + 1;
    const QPointF d(std::cos(angle), std::sin(angle)), p(x + 0.5, y + 0.5);
    return MeanOf(in, n, [&](int k) { return p + (n == 1 ? 0.0 : -r + 2 * r * k / (n - 1)) * d; });
}

// The replaced zoom blur: min(64, ⌈L⌉ + 1) samples evenly along the streak
// of length L = f·|c − p| from p towards c.
QRgb SampledZoom(const Bilinear& in, int x, int y, QPointF c, double f) {
    const QPointF p(x + 0.5, y + 0.5), v = c - p;
    const int n = int(std::min(64.0, std::ceil(f * std::hypot(v.x(), v.y())) + 1));
    return MeanOf(in, std::max(n, 1), [&](int k) { return p + (n <= 1 ? 0.0 : f * k / (n - 1)) * v; });
}

struct Difference {
    double mean = 0; // over every channel of every pixel
    int largest = 0;
};

// The rendered output (over `extent`) against reference(x, y) by Core Image place.
template <class Reference>
Difference Compare(const test::FilterOutput& out, Reference reference) {
    const QRect extent = CIImage::IntegralRect(out.extent);
    Difference d;
    int64_t total = 0;
    for (int row = 0; row < out.pixels.height(); ++row)
        for (int col = 0; col < out.pixels.width(); ++col) {
            const QRgb a = out.pixels.pixel(col, row);
            const QRgb b = reference(extent.x() + col, extent.y() + extent.height() - 1 - row);
            for (int shift = 0; shift < 32; shift += 8) {
                const int diff = std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff));
                total += diff;
                d.largest = std::max(d.largest, diff);
            }
        }
    d.mean = double(total) / (4.0 * out.pixels.width() * out.pixels.height());
    return d;
}

constexpr double kStreakPi = 3.14159265358979323846;

} // namespace

TEST(CIStreakBlursTest, MotionBlurStaysCloseToTheSampledLine) {
    const QImage photo = PhotoLike(160, 120), noise = test::NoisyImage(90, 70, 61);
    struct Case {
        double radius, angle;
        double meanWithin;
        int largestWithin;
    } cases[] = {
        {20, 0, 0.05, 1},            // whole pixels: the same but for rounding
        {20, 0.5, 0.75, 32},
        {7.3, 2.2, 0.75, 32},
        {12, -0.9, 0.75, 32},
        {3, kStreakPi / 2, 0.05, 1}, // whole pixels up the columns
        {45, 0.1, 0.75, 32},
        {2.5, 1.0, 0.75, 32},        // short: interpolation weighs most
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "r " << c.radius << ", angle " << c.angle);
        const test::FilterNumbers numbers{{"inputRadius", c.radius}, {"inputAngle", c.angle}};
        const Bilinear in(photo);
        const Difference d = Compare(test::ApplyFilter(QStringLiteral("CIMotionBlur"), numbers, photo),
                                     [&](int x, int y) { return SampledMotion(in, x, y, c.radius, c.angle); });
        EXPECT_LT(d.mean, c.meanWithin);
        EXPECT_LE(d.largest, c.largestWithin);
        const Bilinear n(noise);
        const Difference dn = Compare(test::ApplyFilter(QStringLiteral("CIMotionBlur"), numbers, noise),
                                      [&](int x, int y) { return SampledMotion(n, x, y, c.radius, c.angle); });
        EXPECT_LT(dn.mean, 6 * c.meanWithin);
    }
}

TEST(CIStreakBlursTest, ZoomBlurStaysCloseToTheSampledStreak) {
    const QImage photo = PhotoLike(240, 160);
    struct Case {
        QPointF centre;
        double amount;
        double meanWithin;
        int largestWithin;
    } cases[] = {
        {{120, 80}, 20, 1.0, 40},  // streaks up to 29 pixels
        {{120, 80}, 50, 1.0, 40},  // up to 72: 64 samples
        {{30, 140}, 35, 1.0, 40},  // a corner streak of 85
        {{-50, 300}, 20, 1.0, 40}, // a centre outside the picture
        {{120, 80}, 100, 1.0, 40}, // the whole way to the centre
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "amount " << c.amount << " at " << c.centre.x() << ", " << c.centre.y());
        const CIFilterRef f = CIFilter::filterWithName(QStringLiteral("CIZoomBlur"));
        f->setValueForKey(CIImage::imageWithCGImage(photo), QStringLiteral("inputImage"));
        f->setValueForKey(c.amount, QStringLiteral("inputAmount"));
        f->setValueForKey(CIVector::vectorWithXY(float(c.centre.x()), float(c.centre.y())), QStringLiteral("inputCenter"));
        const CIImageRef out = f->outputImage();
        const test::FilterOutput rendered{CIContext::context()->createCGImageFromRect(out, out->extent()), out->extent()};
        const Bilinear in(photo);
        const Difference d = Compare(rendered, [&](int x, int y) { return SampledZoom(in, x, y, c.centre, c.amount / 100); });
        EXPECT_LT(d.mean, c.meanWithin);
        EXPECT_LE(d.largest, c.largestWithin);
    }
}
