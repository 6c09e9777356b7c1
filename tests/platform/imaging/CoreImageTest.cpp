// Core Image values: images and their regions (y upwards), contexts that
// render and draw, vectors, colours and affine transforms.
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "platform/cocoa/ZbCocoaUtil.h"
#include "platform/imaging/CoreGraphics.h"
#include "platform/imaging/CoreImage.h"
#include "platform/imaging/PixelPool.h"
#include "runtime/RuntimeException.h"

#include <QtGui/QPainter>
#include <gtest/gtest.h>
#include <cmath>

using namespace kavio;
using namespace kavio::CocoaLibMod;

namespace {

// What a region must hold wherever it lies outside the image's extent.
const QRgb kTransparent = qRgba(0, 0, 0, 0);

// 3 × 2 pixels: top row red, green, blue; bottom row cyan, magenta, yellow.
QImage CoreImageTestFixture() {
    // Six different opaque colours, so that a flip, a shift or a swapped row changes at least one
    // compared pixel. Row 0 of the QImage is the top, which is y = 1 in Core Image places.
    QImage image(3, 2, QImage::Format_ARGB32_Premultiplied);
    const QRgb top[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    const QRgb bottom[] = {qRgb(0, 255, 255), qRgb(255, 0, 255), qRgb(255, 255, 0)};
    for (int x = 0; x < 3; ++x) {
        image.setPixel(x, 0, top[x]);
        image.setPixel(x, 1, bottom[x]);
    }
    return image;
}

} // namespace

TEST(CoreImageTest, RegionsCountUpwardsFromTheBottomLeft) {
    const CIImageRef image = CIImage::imageWithCGImage(CoreImageTestFixture());
    EXPECT_EQ(image->extent(), QRectF(0, 0, 3, 2));
    EXPECT_EQ(image->RenderRegion(QRect(0, 0, 3, 2)), CoreImageTestFixture());

    struct Case {
        QRect region;
        std::vector<QRgb> pixels; // row by row from the top
    };
    // The third region covers x -1 to 0 and y -1 to 0. Only place (0, 0), the cyan pixel, lies in
    // the image, and as y = 0 is the region's upper row it comes second in the list. The last
    // region misses the image altogether and still yields a picture of the full size.
    const Case cases[] = {
        {QRect(1, 0, 1, 1), {qRgb(255, 0, 255)}},                 // bottom middle
        {QRect(2, 1, 1, 1), {qRgb(0, 0, 255)}},                   // top right
        {QRect(-1, -1, 2, 2), {kTransparent, qRgb(0, 255, 255), kTransparent, kTransparent}},
        {QRect(2, 1, 2, 2), {kTransparent, kTransparent, qRgb(0, 0, 255), kTransparent}},
        {QRect(10, 10, 2, 1), {kTransparent, kTransparent}},
    };
    for (const Case& c : cases) {
        const QImage out = image->RenderRegion(c.region);
        ASSERT_EQ(out.size(), c.region.size());
        EXPECT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < int(c.pixels.size()); ++i)
            EXPECT_EQ(out.pixel(i % c.region.width(), i / c.region.width()), c.pixels[size_t(i)])
                << "region " << c.region.x() << "," << c.region.y() << " pixel " << i;
    }
    // An empty region gives a null image, while one that is too large throws: 32768 × 16384 pixels
    // of 4 bytes would take 2^31 bytes, one more than a signed 32-bit int can hold.
    EXPECT_TRUE(image->RenderRegion(QRect()).isNull());
    EXPECT_THROW(image->RenderRegion(QRect(0, 0, 1 << 15, 1 << 14)), InvalidArgumentException);
}

TEST(CoreImageTest, ImagesKeepTheirPixelsAndRefuseNone) {
    QImage source = CoreImageTestFixture();
    const CIImageRef image = CIImage::imageWithCGImage(source);
    source.fill(Qt::black); // the caller changes or drops its picture
    source = QImage();
    // Place (0, 1) is the top left pixel. It is still red, so neither painting over the caller's
    // QImage nor dropping it reaches the image.
    EXPECT_EQ(image->RenderRegion(QRect(0, 1, 1, 1)).pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_THROW(CIImage::imageWithCGImage(QImage()), ZbCocoaUtil::CocoaException);
    EXPECT_THROW(CIImage::imageWithRenderer(QRectF(0, 0, 1, 1), nullptr), InvalidArgumentException);

    // A renderer that answers with the wrong size is caught, not trusted.
    const CIImageRef broken =
        CIImage::imageWithRenderer(QRectF(0, 0, 4, 4), [](const QRect&) { return QImage(1, 1, QImage::Format_RGB32); });
    // The renderer was asked for 4 × 4 pixels and answered with 1 × 1; the mismatch shows up when
    // the region is rendered, not when the image is made.
    EXPECT_THROW(broken->RenderRegion(QRect(0, 0, 4, 4)), RuntimeException);
}

TEST(CoreImageTest, ImageOfAPictureOutlivesThePicture) {
    Picture picture = PictureObject::FromImage(CoreImageTestFixture());
    const CIImageRef image = CIImage::ImageWithZbPicture(picture);
    EXPECT_EQ(image->extent(), QRectF(0, 0, 3, 2));
    // The edit goes through the picture object itself, so an image that only pointed at the
    // picture would turn black here.
    picture->Image().fill(Qt::black); // the picture is edited, then dropped
    picture.reset();
    EXPECT_EQ(image->RenderRegion(QRect(0, 0, 3, 2)), CoreImageTestFixture());
    EXPECT_THROW(CIImage::ImageWithZbPicture(nullptr), NilObjectException);
}

TEST(CoreImageTest, IntegralRectsCoverFractionalOnes) {
    struct Case {
        QRectF rect;
        QRect expected;
    };
    // The lower edges are rounded down and the upper ones up, so no part of the rectangle is lost:
    // 0.5 to 1.5 becomes 0 to 2, and -0.5 to -0.25 becomes -1 to 0. A width that is zero, negative
    // or not a number gives the empty rectangle.
    const Case cases[] = {
        {QRectF(0, 0, 300.7, 200.2), QRect(0, 0, 301, 201)},
        {QRectF(-10, -10, 100, 100), QRect(-10, -10, 100, 100)},
        {QRectF(0.5, 0.5, 1, 1), QRect(0, 0, 2, 2)},
        {QRectF(-0.5, 2, 0.25, 1), QRect(-1, 2, 1, 1)},
        {QRectF(0, 0, 0, 5), QRect()},
        {QRectF(0, 0, -3, 5), QRect()},
        {QRectF(0, 0, std::nan(""), 5), QRect()},
    };
    for (const Case& c : cases) EXPECT_EQ(CIImage::IntegralRect(c.rect), c.expected) << c.rect.width();
}

TEST(CoreImageTest, ContextRendersRegionsAndDrawsWithTheOriginAtTheBottom) {
    const CIImageRef image = CIImage::imageWithCGImage(CoreImageTestFixture());
    const CIContextRef offscreen = CIContext::context();
    // The rectangle runs from 0.2 to 2.7 across, which widens to whole pixels 0 to 3.
    EXPECT_EQ(offscreen->createCGImageFromRect(image, QRectF(0.2, 0, 2.5, 1)),
              image->RenderRegion(QRect(0, 0, 3, 1)));
    EXPECT_TRUE(offscreen->createCGImageFromRect(image, QRectF()).isNull());
    EXPECT_THROW(offscreen->createCGImageFromRect(nullptr, QRectF(0, 0, 1, 1)), NilObjectException);
    offscreen->drawImageAtPointFromRect(image, QPointF(0, 0), image->extent()); // nowhere to draw: nothing
    offscreen->clearCaches();
    offscreen->reclaimResources();

    QImage target(10, 10, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    {
        // The context works through a pointer to the painter, so the painter is declared first and
        // outlives it. Both are gone at the end of the block, before the target's pixels are read.
        QPainter painter(&target);
        const CIContextRef context = CIContext::contextWithCGContext(&painter);
        // Lower-left corner at (2, 3): rows 5 and 6 from the top of a 10-high target.
        context->drawImageAtPointFromRect(image, QPointF(2, 3), image->extent());
        // Only the top-right pixel, drawn at the bottom-left corner.
        context->drawImageAtPointFromRect(image, QPointF(0, 0), QRectF(2, 1, 1, 1));
    }
    EXPECT_EQ(target.pixel(2, 5), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(4, 5), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(2, 6), qRgb(0, 255, 255));
    EXPECT_EQ(target.pixel(4, 6), qRgb(255, 255, 0));
    // The rows just above and below the drawn image stay white, so it covers exactly two rows.
    EXPECT_EQ(target.pixel(2, 4), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(2, 7), qRgb(255, 255, 255));
    // Place (2, 1) of the image is blue, and the target's bottom left corner is row 9 of 10.
    EXPECT_EQ(target.pixel(0, 9), qRgb(0, 0, 255));
    EXPECT_THROW(CIContext::contextWithCGContext(nullptr), NilObjectException);
}

// Laying a render over pixels tile by tile gives what rendering the whole
// region and laying it over afterwards gives: over the target's own pixels,
// a colour or a picture; cut off at the target's edges; half-transparent
// pixels mixed, opaque ones replacing; for images drawn in bands (a local
// renderer) and in one piece, on one thread and in tiles of single rows.
TEST(CoreImageTest, RenderOverEqualsTheWholeRenderLaidOver) {
    // 40 × 30 of noise with a half-transparent band and a clear corner.
    QImage pixels(40, 30, QImage::Format_ARGB32_Premultiplied);
    // A fixed seed gives the same noise on every run; the unsigned multiplication wraps around by
    // definition.
    uint32_t seed = 5;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top 8 rows are half transparent, the corner with x below 5 and y above 25 is
            // clear, and the rest is opaque.
            const int alpha = y < 8 ? 128 : (x < 5 && y > 25 ? 0 : 255);
            // QImage stores the value as given in this format, so the colour has to be multiplied
            // by its alpha first.
            pixels.setPixel(x, y, qPremultiply(qRgba(int(seed >> 24), int((seed >> 16) & 0xff), int((seed >> 8) & 0xff), alpha)));
        }
    const CIImageRef bitmap = CIImage::imageWithCGImage(pixels);
    auto copy = [&](const QRect& region, QImage& into) { bitmap->RenderRegionInto(region, into); };
    // Both images copy from the same bitmap and differ only in how they may be split up, so one
    // expected picture serves for both.
    const CIImageRef pieces = CIImage::imageWithTileRenderer(bitmap->extent(), copy);
    const CIImageRef bands = CIImage::imageWithLocalTileRenderer(bitmap->extent(), copy);
    QImage backdrop(32, 24, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) backdrop.setPixel(x, y, qRgb(10 * (x % 7), 200 - 5 * y, 90));

    // The second case overlaps the 32 × 24 target on all four sides: columns -6 to 33, rows -2 to
    // 27. The third widens to 11 × 10 pixels, and its last two rows fall below the target. The
    // fourth starts at column 40 and touches nothing.
    struct Case {
        const char* label;
        QRectF rect;
        QPoint topLeft;
    } cases[] = {{"inside", QRectF(4, 2, 20, 15), QPoint(3, 5)},
                 {"cut off at the edges", QRectF(0, 0, 40, 30), QPoint(-6, -2)},
                 {"fractional rectangle", QRectF(2.5, 1.2, 10.1, 9.7), QPoint(20, 16)},
                 {"beside the target", QRectF(0, 0, 10, 10), QPoint(40, 0)}};
    const CIContextRef ctx = CIContext::context();
    for (const Case& c : cases) {
        const QImage whole = ctx->createCGImageFromRect(bitmap, c.rect);
        for (int mode = 0; mode < 3; ++mode) {
            // With neither field set, the render goes over the target's own pixels.
            CIContext::Under under;
            if (mode == 1) under.colour = 0xffffffffu;
            if (mode == 2) under.picture = &backdrop;
            // Expected: the backdrop (own pixels, white or the picture) with
            // the whole render laid over it pixel by pixel.
            QImage expected = mode == 1 ? QImage(backdrop.size(), backdrop.format()) : backdrop.copy();
            if (mode == 1) expected.fill(0xffffffffu);
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x) {
                    // The top left point counts downwards from the target's top, unlike the
                    // rectangle to render, which counts upwards.
                    const QPoint at = c.topLeft + QPoint(x, y);
                    if (expected.rect().contains(at))
                        expected.setPixel(at, OSLib::SourceOver(whole.pixel(x, y), expected.pixel(at)));
                }
            for (const CIImageRef& image : {pieces, bands}) {
                for (const int tileRows : {0, 1}) {
                    SCOPED_TRACE(testing::Message() << c.label << ", under " << mode << ", local " << image->RendersLocally()
                                                    << ", tile rows " << tileRows);
                    // Zero tile rows goes with one thread, one tile row with eight.
                    imaging::PixelPool::ScopedLimits limits(imaging::PixelPool::Limits{tileRows ? 8 : 1, 0, tileRows});
                    // In modes 1 and 2 the target's pixels are left unset, so RenderOver has to
                    // write the whole target, also where the render does not reach. In the case
                    // beside the target the result is the plain colour or picture.
                    QImage target = mode == 0 ? backdrop.copy() : QImage(backdrop.size(), backdrop.format());
                    ctx->RenderOver(image, c.rect, target, c.topLeft, under);
                    // The comparison is exact, so mixing in tiles has to round just as SourceOver
                    // does pixel by pixel.
                    EXPECT_EQ(target, expected);
                }
            }
        }
    }
}

TEST(CoreImageTest, RenderingErrorsWhileDrawingAreShownAndSkipped) {
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope(prompter);
    // The answer has to be in place before the drawing, which raises the message during the call.
    prompter->AnswerMessage(MessageButton::Action);
    // The return type is spelled out because the body only throws; it would otherwise be deduced
    // as void and not fit a renderer that returns a QImage.
    const CIImageRef failing = CIImage::imageWithRenderer(QRectF(0, 0, 4, 4), [](const QRect&) -> QImage {
        throw RuntimeException(QStringLiteral("kernel failed"));
    });
    QImage target(4, 4, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        CIContext::contextWithCGContext(&painter)->drawImageAtPointFromRect(failing, QPointF(0, 0), failing->extent());
    }
    // An ASSERT, since the next line reads element 0 and must not run on an empty list.
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_EQ(prompter->Messages()[0].message, QStringLiteral("error"));
    EXPECT_EQ(target.pixel(0, 0), qRgb(255, 255, 255));
    // Creating pixels is not drawing: the error reaches the caller.
    EXPECT_THROW(CIContext::context()->createCGImageFromRect(failing, failing->extent()), RuntimeException);
}

TEST(CoreImageTest, VectorsColoursAndTransforms) {
    const CIVector v = CIVector::vectorWithXY(12.5f, 7.25f);
    EXPECT_EQ(v.count(), 2);
    EXPECT_EQ(v.ToPoint(), QPointF(12.5, 7.25));
    // A component the vector was not given reads as 0, while count still tells how many it has.
    EXPECT_EQ(v.Z(), 0.0);
    EXPECT_EQ(CIVector::vectorWithX(3).count(), 1);
    EXPECT_EQ(CIVector::vectorWithXYZW(0, 0, 300, 300).W(), 300.0);

    const CIColor orange = CIColor::ColorWithZbColor(Color{0xFF, 0x80, 0x00, 0x7F});
    EXPECT_DOUBLE_EQ(orange.red(), 1.0);
    // The component is held as a float, so the expected 128 / 255 is rounded to float before it is
    // widened for the comparison.
    EXPECT_DOUBLE_EQ(orange.green(), double(float(128.0 / 255.0)));
    EXPECT_DOUBLE_EQ(orange.blue(), 0.0);
    // The fourth value of the source colour, 0x7F, is not carried over: the result is opaque.
    EXPECT_DOUBLE_EQ(orange.alpha(), 1.0);
    const CIColor c = CIColor::colorWithRedGreenBlueAlpha(0.2f, 0.4f, 0.6f, 0.5f);
    EXPECT_EQ(c.red(), double(0.2f));
    EXPECT_EQ(c.alpha(), double(0.5f));

    NSAffinTransform t = NSAffinTransform::transform();
    EXPECT_EQ(t.Map(QPointF(3, 4)), QPointF(3, 4));
    // Each call takes effect before those already made. (1, 0) is first turned to (0, 1) and then
    // moved to (10, 1); the other way round it would end near (0, 11).
    t.translateXByYBy(10, 0);
    t.rotateByDegrees(90);
    const QPointF p = t.Map(QPointF(1, 0)); // turned first, then moved
    EXPECT_NEAR(p.x(), 10.0, 1e-9);
    EXPECT_NEAR(p.y(), 1.0, 1e-9);
    NSAffinTransform s = NSAffinTransform::transform();
    // 0.25 is exact as a float, so the scaled rectangle can be compared without a tolerance.
    s.scaleBy(0.25f);
    EXPECT_EQ(s.MapRect(QRectF(0, 0, 640, 480)), QRectF(0, 0, 160, 120));
    NSAffinTransform r = NSAffinTransform::transform();
    // As a float the angle is only close to a quarter turn, so the result is compared within 1e-6.
    r.rotateByRadians(float(M_PI / 2));
    EXPECT_NEAR(r.Map(QPointF(1, 0)).y(), 1.0, 1e-6);
}
