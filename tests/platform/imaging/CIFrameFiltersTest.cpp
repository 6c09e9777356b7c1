// The slideshow's frame filters against the filters they stand for: the
// frame zoom blur against CIZoomBlur (the same picture within a small
// difference up to the slideshow's amount, at full and at half resolution)
// and the frame bloom against CIBloom; both the same bytes however the
// render is cut into tiles, and the picture itself for no effect.
#include "CIFilterChecks.h"

#include "platform/imaging/CIBloomFrame.h"
#include "platform/imaging/CIZoomBlurFrame.h"
#include "platform/imaging/CoreImageFilter.h"
#include "platform/imaging/PixelPool.h"
#include "platform/imaging/PortableKernels.h"

#include <QtGui/QPainter>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

using namespace kavio;
using namespace kavio::CocoaLibMod;
using imaging::PixelPool;

namespace {

// A photo-like picture: smooth gradients with sharp-edged shapes over them
// and a half-transparent band, premultiplied.
QImage ZoomFramePicture(int w, int h) {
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

QImage RenderAll(const CIImageRef& image) {
    return CIContext::context()->createCGImageFromRect(image, image->extent());
}

QImage ExactBloom(const QImage& input, double sigma, double intensity) {
    const CIFilterRef f = CIFilter::filterWithName(QStringLiteral("CIBloom"));
    f->setValueForKey(CIImage::imageWithCGImage(input), QStringLiteral("inputImage"));
    f->setValueForKey(sigma, QStringLiteral("inputRadius"));
    f->setValueForKey(intensity, QStringLiteral("inputIntensity"));
    return RenderAll(f->outputImage());
}

QImage ExactZoomBlur(const QImage& input, QPointF centre, double amount) {
    const CIFilterRef f = CIFilter::filterWithName(QStringLiteral("CIZoomBlur"));
    f->setValueForKey(CIImage::imageWithCGImage(input), QStringLiteral("inputImage"));
    f->setValueForKey(amount, QStringLiteral("inputAmount"));
    f->setValueForKey(CIVector::vectorWithXY(float(centre.x()), float(centre.y())), QStringLiteral("inputCenter"));
    return RenderAll(f->outputImage());
}

struct ZoomFrameDifference {
    double mean = 0; // over every channel of every pixel
    int largest = 0;
};

ZoomFrameDifference DifferenceOf(const QImage& a, const QImage& b) {
    ZoomFrameDifference d;
    int64_t total = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            for (int shift = 0; shift < 32; shift += 8) {
                const int diff = std::abs(int((pa[x] >> shift) & 0xFF) - int((pb[x] >> shift) & 0xFF));
                total += diff;
                d.largest = std::max(d.largest, diff);
            }
        }
    }
    d.mean = double(total) / (4.0 * a.width() * a.height());
    return d;
}

} // namespace

TEST(CIZoomBlurFrameTest, LooksLikeTheZoomBlurFilterAtFullAndHalfResolution) {
    const QImage input = ZoomFramePicture(240, 160);
    const CIImageRef image = CIImage::imageWithCGImage(input);
    // Up to the slideshow's amount of 25 the two agree closely; beyond it the
    // frame blur's streak weighs its far end more than the filter's does.
    struct Case {
        QPointF centre;
        double amount;
        bool halfResolution;
        double meanWithin;
        int largestWithin;
    } cases[] = {
        {{120, 80}, 10, false, 1.0, 32},  // streaks up to 14 pixels
        {{120, 80}, 25, false, 1.5, 32},  // up to 36
        {{60, 100}, 30, true, 2.0, 32},   // up to 61
        {{-50, 300}, 25, true, 2.5, 32},  // a centre outside the picture
        {{120, 80}, 60, true, 6.0, 128},  // up to 87
    };
    for (const Case& c : cases) {
        const double reach = std::hypot(std::max(c.centre.x(), 240 - c.centre.x()), std::max(c.centre.y(), 160 - c.centre.y()));
        ASSERT_EQ(c.amount / 100 * reach >= kZoomBlurFrameHalfFrom, c.halfResolution) << c.amount;
        const CIImageRef frame = ZoomBlurFrame(image, c.centre, c.amount);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->extent(), image->extent());
        const QImage fast = RenderAll(frame);
        const QImage exact = ExactZoomBlur(input, c.centre, c.amount);
        const ZoomFrameDifference d = DifferenceOf(fast, exact);
        EXPECT_LT(d.mean, c.meanWithin) << c.amount << " at " << c.centre.x() << ", " << c.centre.y();
        EXPECT_LT(d.largest, c.largestWithin) << c.amount << " at " << c.centre.x() << ", " << c.centre.y();
        // And a blur indeed: far from the picture itself.
        EXPECT_GT(DifferenceOf(fast, input).mean, 4 * d.mean) << c.amount;
    }
}

TEST(CIZoomBlurFrameTest, FramesAreTheSameBytesOnOneThreadAndInTinyTiles) {
    const QImage input = test::NoisyImage(200, 150, 17);
    for (const double amount : {12.0, 25.0, 100.0}) {
        QImage one, many;
        {
            PixelPool::ScopedLimits scope(PixelPool::Limits{1, 0, 0});
            one = RenderAll(ZoomBlurFrame(CIImage::imageWithCGImage(input), {90, 40}, amount));
        }
        {
            PixelPool::ScopedLimits scope(PixelPool::Limits{8, 0, 1});
            many = RenderAll(ZoomBlurFrame(CIImage::imageWithCGImage(input), {90, 40}, amount));
        }
        ASSERT_FALSE(one.isNull());
        EXPECT_EQ(one, many) << amount;
    }
}

TEST(CIZoomBlurFrameTest, FramesAndTheFilterAreTheSameBytesOnThePortableLoops) {
    // Where the processor has AVX2 the passes run loops written for it; the
    // portable ones must give the same bytes: full resolution (whose first
    // pass mixes two scaled samples), half resolution (down and back), the
    // edit filter with its weighed ends, a centre outside the picture, and
    // widths that leave one to three pixels after the blocks of four.
    struct Case {
        int width;
        QPointF centre;
        double amount;
    } cases[] = {{201, {90, 40}, 12}, {203, {90, 40}, 40}, {202, {-30, 170}, 25}, {97, {50, 30}, 100}};
    for (const Case& c : cases) {
        const QImage input = test::NoisyImage(c.width, 77, 31);
        const QImage fastFrame = RenderAll(ZoomBlurFrame(CIImage::imageWithCGImage(input), c.centre, c.amount));
        const QImage fastFilter = ExactZoomBlur(input, c.centre, c.amount);
        CIKernel::ScopedPortableKernels portable;
        EXPECT_EQ(RenderAll(ZoomBlurFrame(CIImage::imageWithCGImage(input), c.centre, c.amount)), fastFrame)
            << c.width << ", " << c.amount;
        EXPECT_EQ(ExactZoomBlur(input, c.centre, c.amount), fastFilter) << c.width << ", " << c.amount;
    }
}

TEST(CIZoomBlurFrameTest, NoAmountGivesThePictureAndNoInputNothing) {
    const QImage input = test::NoisyImage(31, 20, 5);
    for (const double amount : {0.0, -40.0, std::nan("")})
        EXPECT_EQ(RenderAll(ZoomBlurFrame(CIImage::imageWithCGImage(input), {3, 4}, amount)), input) << amount;
    EXPECT_EQ(ZoomBlurFrame(nullptr, {3, 4}, 20), nullptr);
}

TEST(CIBloomFrameTest, LooksLikeCIBloomAtEveryRadius) {
    const QImage input = ZoomFramePicture(240, 160);
    const CIImageRef image = CIImage::imageWithCGImage(input);
    // Under the reduction's least radius the frame bloom blurs the picture
    // itself (in fixed point): within a step of CIBloom everywhere. From it
    // on, on a reduced copy: close on average (seen: at most 0.18), never
    // far (seen: at most 5, on the sharp edges).
    ASSERT_EQ(kBloomFrameReduceFrom, 3.0);
    struct Case {
        double sigma;
        double meanWithin;
        int largestWithin;
    } cases[] = {
        {0.1, 0.05, 2},  {1.0, 0.05, 2},  {2.9, 0.05, 2},                 // the picture itself
        {3.0, 0.3, 8},   {5.9, 0.3, 8},   {6.0, 0.3, 8},   {12.0, 0.3, 8}, // halved, quartered, ..
        {20.0, 0.3, 8},  {40.0, 0.3, 8},  {100.0, 0.3, 8},
    };
    for (const Case& c : cases) {
        for (const double intensity : {0.5, 1.0}) {
            const CIImageRef frame = BloomFrame(image, c.sigma, intensity);
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->extent(), image->extent());
            const QImage fast = RenderAll(frame);
            const ZoomFrameDifference d = DifferenceOf(fast, ExactBloom(input, c.sigma, intensity));
            EXPECT_LT(d.mean, c.meanWithin) << c.sigma << ", " << intensity;
            EXPECT_LT(d.largest, c.largestWithin) << c.sigma << ", " << intensity;
            if (c.sigma >= 1) {
                EXPECT_GT(DifferenceOf(fast, input).mean, 4 * d.mean) << c.sigma;
            }
        }
    }
}

TEST(CIBloomFrameTest, FramesAreTheSameBytesOnOneThreadAndInTinyTilesAndNothingForNoIntensity) {
    const QImage input = test::NoisyImage(200, 150, 21);
    for (const double sigma : {1.5, 8.0, 20.0}) {
        QImage one, many;
        {
            PixelPool::ScopedLimits scope(PixelPool::Limits{1, 0, 0});
            one = RenderAll(BloomFrame(CIImage::imageWithCGImage(input), sigma, 0.7));
        }
        {
            PixelPool::ScopedLimits scope(PixelPool::Limits{8, 0, 1});
            many = RenderAll(BloomFrame(CIImage::imageWithCGImage(input), sigma, 0.7));
        }
        ASSERT_FALSE(one.isNull());
        EXPECT_EQ(one, many) << sigma;
    }
    EXPECT_EQ(RenderAll(BloomFrame(CIImage::imageWithCGImage(input), 20, 0)), input);
    EXPECT_EQ(BloomFrame(nullptr, 20, 0.5), nullptr);
}
