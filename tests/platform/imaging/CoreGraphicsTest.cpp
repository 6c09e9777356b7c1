// The Core Graphics records, the orientation table, fitted drawing and shadows.
#include "platform/imaging/CoreGraphics.h"

#include "support/TestSupport.h"

#include <QtGui/QPainter>
#include <gtest/gtest.h>

namespace kavio::OSLib {
namespace {

// A rectangle is stored as four 8-byte doubles in the order x, y, width, height. 1.5 is the double
// 3F F8 00 00 00 00 00 00, so the true flag writes it lowest byte first, ending in F8 3F, and the
// false flag highest byte first.
TEST(CoreGraphicsRecords, RectBytesInBothByteOrders) {
    const CGRect r = GetCGRect(1.5f, 2, 3, 4);
    EXPECT_EQ(test::Hex(r.StringValue(true)),
              QStringLiteral("00 00 00 00 00 00 F8 3F 00 00 00 00 00 00 00 40 "
                             "00 00 00 00 00 00 08 40 00 00 00 00 00 00 10 40"));
    EXPECT_EQ(test::Hex(r.StringValue(false)),
              QStringLiteral("3F F8 00 00 00 00 00 00 40 00 00 00 00 00 00 00 "
                             "40 08 00 00 00 00 00 00 40 10 00 00 00 00 00 00"));
    // Bytes must be read with the flag they were written with; here both calls pass false, so the
    // round trip gives back the same rectangle.
    CGRect back;
    back.SetStringValue(r.StringValue(false), false);
    EXPECT_EQ(back, r);
    // The swap reverses the bytes within each field and leaves the order of the fields alone, so
    // the swapped record written low byte first matches the plain one written high byte first.
    CGRect swapped = r;
    swapped.EndianSwap();
    EXPECT_EQ(swapped.StringValue(true), r.StringValue(false));

    CGAffineTransform t;
    t.SetStringValue(GetCGAffinTransform(1, 2, 3, 4, 5, 6).StringValue(true), true);
    EXPECT_EQ(t, GetCGAffinTransform(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(GetCGPoint(0.1f, 2).x, double(0.1f)); // widened from a 32-bit float
    // Two doubles of 8 bytes each make 16.
    EXPECT_EQ(GetCGSize(3, 4).StringValue(true).size(), 16);
}

TEST(CoreGraphicsRecords, OrientationTable) {
    struct Row {
        int orientation;
        CGAffineTransform expected;
    };
    const float w = 4000, h = 3000;
    // The six numbers are a, b, c, d, tx, ty, with x' = a·x + c·y + tx and y' = b·x + d·y + ty.
    // For orientation 6 the corner (4000, 0) goes to (0, 0) and (0, 3000) to (3000, 4000), so the
    // turned picture fills a 3000 × 4000 box from the origin. Values outside 1 to 8, here 0, 9 and
    // -1, give the identity.
    const Row rows[] = {
        {1, {1, 0, 0, 1, 0, 0}},       {2, {-1, 0, 0, 1, 4000, 0}},   {3, {-1, 0, 0, -1, 4000, 3000}},
        {4, {1, 0, 0, -1, 0, 3000}},   {5, {0, -1, -1, 0, 3000, 4000}}, {6, {0, -1, 1, 0, 0, 4000}},
        {7, {0, 1, 1, 0, 0, 0}},       {8, {0, 1, -1, 0, 3000, 0}},   {0, {1, 0, 0, 1, 0, 0}},
        {9, {1, 0, 0, 1, 0, 0}},       {-1, {1, 0, 0, 1, 0, 0}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(GetCGAffinTransformForOrient(r.orientation, 1, 1, w, h), r.expected) << r.orientation;
    }
    // The scale factors multiply the matrix but not the translation.
    EXPECT_EQ(GetCGAffinTransformForOrient(6, 2, 3, w, h), (CGAffineTransform{0, -2, 3, 0, 0, 4000}));
}

TEST(CoreGraphicsDrawing, FittedRectangles) {
    struct Row {
        double w, h, gw, gh;
        CGRect cg;
        QRectF topDown;
    };
    // A picture that fits keeps its size and is centred; a larger one shrinks by the smaller of
    // the two ratios. 80 × 400 in 60 × 100 takes min(0.75, 0.25), becomes 20 × 100 and starts at x
    // = (60 - 20) / 2 = 20.
    const Row rows[] = {
        {100, 50, 300, 300, {100, 125, 100, 50}, {100, 125, 100, 50}},
        {600, 300, 300, 300, {0, 75, 300, 150}, {0, 75, 300, 150}},
        {100, 100, 101, 101, {0, 0, 100, 100}, {0, 1, 100, 100}}, // the half pixel is truncated
        {100, 40, 300.9, 200.7, {100, 80, 100, 40}, {100, 80, 100, 40}},
        {300, 100, 150, 150, {0, 50, 150, 50}, {0, 50, 150, 50}},
        {80, 400, 60, 100, {20, 0, 20, 100}, {20, 0, 20, 100}},
    };
    for (const Row& r : rows) {
        const CGRect cg = FittedRect(r.w, r.h, r.gw, r.gh);
        EXPECT_EQ(cg, r.cg) << r.w << "x" << r.h << " in " << r.gw << "x" << r.gh;
        // The flip uses the whole-number height: for 200.7 the top is 200 - 80 - 40 = 80, where
        // the untruncated height would give 80.7.
        EXPECT_EQ(FlipRect(cg, std::trunc(r.gh)), r.topDown);
    }
}

TEST(CoreGraphicsDrawing, FittedDrawingLandsInTheFlippedRectangle) {
    QImage target(101, 101, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QImage red(100, 100, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    QPainter p(&target);
    // The hint is on before the call, because a hint that was off could not show that it had been
    // lost.
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    DrawImageFitted(p, red, target.size());
    EXPECT_TRUE(p.testRenderHint(QPainter::SmoothPixmapTransform)); // the caller's hints come back
    p.end();
    EXPECT_EQ(target.pixelColor(50, 0), QColor(Qt::white)); // the free row is on top
    EXPECT_EQ(target.pixelColor(50, 1), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(100, 50), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(0, 100), QColor(Qt::red));
}

// A quarter turn about (10, 10) takes (x, y) to (20 - y, x), so the bar over x 0 to 10 and y 0 to
// 4 lands on x 16 to 20 and y 0 to 10.
TEST(CoreGraphicsDrawing, RotateAboutTurnsClockwise) {
    QImage target(20, 20, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QPainter p(&target);
    RotateAbout(p, 10, 10, 90);
    p.fillRect(QRect(0, 0, 10, 4), Qt::black); // a bar along the top left edge ...
    p.end();
    EXPECT_EQ(target.pixelColor(18, 2), QColor(Qt::black)); // ... ends along the right edge, top half
    EXPECT_EQ(target.pixelColor(2, 2), QColor(Qt::white));
}

TEST(CoreGraphicsDrawing, ShadowFallsBelowAndIsSoft) {
    QImage square(20, 20, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::red);
    const Shadow shadow{GetCGSize(0, -1), 20};
    // The target starts clear, so outside the square the alpha read back is the shadow's alone.
    QImage target(120, 120, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter p(&target);
    DrawImageWithShadow(p, square, QRectF(50, 50, 20, 20), shadow);
    p.end();
    const auto alphaAt = [&](int x, int y) { return qAlpha(target.pixel(x, y)); };
    EXPECT_EQ(target.pixelColor(60, 60), QColor(Qt::red));
    // Below the square the shadow is darker than at the same distance above.
    EXPECT_GT(alphaAt(60, 74), alphaAt(60, 45));
    EXPECT_GT(alphaAt(60, 72), alphaAt(60, 80));  // it fades with distance
    EXPECT_GT(alphaAt(60, 80), 0);                 // blur 20 reaches well beyond the edge
    EXPECT_EQ(alphaAt(60, 115), 0);                // but not without end
    EXPECT_LE(alphaAt(60, 71), 85);                // black at one third opacity at most
    EXPECT_EQ(qRed(target.pixel(60, 74)), 0);

    EXPECT_TRUE((Shadow{GetCGSize(0, 0), 0}).IsNone());
    EXPECT_FALSE(shadow.IsNone());
    // The offset -1 counts upwards, so the square moves down to y 51; a margin of 21 on each side
    // then gives 29, 30 and a size of 20 + 42 = 62.
    EXPECT_EQ(ShadowBounds(QRectF(50, 50, 20, 20), shadow), QRectF(29, 30, 62, 62));
}

} // namespace
} // namespace kavio::OSLib
