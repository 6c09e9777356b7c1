// Core Image values: images and their regions (y upwards), contexts that
// render and draw, vectors, colours and affine transforms.
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "platform/cocoa/ZbCocoaUtil.h"
#include "platform/imaging/CoreImage.h"
#include "runtime/RuntimeException.h"

#include <QtGui/QPainter>
#include <gtest/gtest.h>
#include <cmath>

using namespace kavio;
using namespace kavio::CocoaLibMod;

namespace {

const QRgb kTransparent = qRgba(0, 0, 0, 0);

// 3 × 2 pixels: top row red, green, blue; bottom row cyan, magenta, yellow.
QImage CoreImageTestFixture() {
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
    EXPECT_TRUE(image->RenderRegion(QRect()).isNull());
    EXPECT_THROW(image->RenderRegion(QRect(0, 0, 1 << 15, 1 << 14)), InvalidArgumentException);
}

TEST(CoreImageTest, ImagesKeepTheirPixelsAndRefuseNone) {
    QImage source = CoreImageTestFixture();
    const CIImageRef image = CIImage::imageWithCGImage(source);
    source.fill(Qt::black); // the caller changes or drops its picture
    source = QImage();
    EXPECT_EQ(image->RenderRegion(QRect(0, 1, 1, 1)).pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_THROW(CIImage::imageWithCGImage(QImage()), ZbCocoaUtil::CocoaException);
    EXPECT_THROW(CIImage::imageWithRenderer(QRectF(0, 0, 1, 1), nullptr), InvalidArgumentException);

    // A renderer that answers with the wrong size is caught, not trusted.
    const CIImageRef broken =
        CIImage::imageWithRenderer(QRectF(0, 0, 4, 4), [](const QRect&) { return QImage(1, 1, QImage::Format_RGB32); });
    EXPECT_THROW(broken->RenderRegion(QRect(0, 0, 4, 4)), RuntimeException);
}

TEST(CoreImageTest, ImageOfAPictureOutlivesThePicture) {
    Picture picture = PictureObject::FromImage(CoreImageTestFixture());
    const CIImageRef image = CIImage::ImageWithZbPicture(picture);
    EXPECT_EQ(image->extent(), QRectF(0, 0, 3, 2));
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
    EXPECT_EQ(target.pixel(2, 4), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(2, 7), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(0, 9), qRgb(0, 0, 255));
    EXPECT_THROW(CIContext::contextWithCGContext(nullptr), NilObjectException);
}

TEST(CoreImageTest, RenderingErrorsWhileDrawingAreShownAndSkipped) {
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope(prompter);
    prompter->AnswerMessage(MessageButton::Action);
    const CIImageRef failing = CIImage::imageWithRenderer(QRectF(0, 0, 4, 4), [](const QRect&) -> QImage {
        throw RuntimeException(QStringLiteral("kernel failed"));
    });
    QImage target(4, 4, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        CIContext::contextWithCGContext(&painter)->drawImageAtPointFromRect(failing, QPointF(0, 0), failing->extent());
    }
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
    EXPECT_EQ(v.Z(), 0.0);
    EXPECT_EQ(CIVector::vectorWithX(3).count(), 1);
    EXPECT_EQ(CIVector::vectorWithXYZW(0, 0, 300, 300).W(), 300.0);

    const CIColor orange = CIColor::ColorWithZbColor(Color{0xFF, 0x80, 0x00, 0x7F});
    EXPECT_DOUBLE_EQ(orange.red(), 1.0);
    EXPECT_DOUBLE_EQ(orange.green(), double(float(128.0 / 255.0)));
    EXPECT_DOUBLE_EQ(orange.blue(), 0.0);
    EXPECT_DOUBLE_EQ(orange.alpha(), 1.0);
    const CIColor c = CIColor::colorWithRedGreenBlueAlpha(0.2f, 0.4f, 0.6f, 0.5f);
    EXPECT_EQ(c.red(), double(0.2f));
    EXPECT_EQ(c.alpha(), double(0.5f));

    NSAffinTransform t = NSAffinTransform::transform();
    EXPECT_EQ(t.Map(QPointF(3, 4)), QPointF(3, 4));
    t.translateXByYBy(10, 0);
    t.rotateByDegrees(90);
    const QPointF p = t.Map(QPointF(1, 0)); // turned first, then moved
    EXPECT_NEAR(p.x(), 10.0, 1e-9);
    EXPECT_NEAR(p.y(), 1.0, 1e-9);
    NSAffinTransform s = NSAffinTransform::transform();
    s.scaleBy(0.25f);
    EXPECT_EQ(s.MapRect(QRectF(0, 0, 640, 480)), QRectF(0, 0, 160, 120));
    NSAffinTransform r = NSAffinTransform::transform();
    r.rotateByRadians(float(M_PI / 2));
    EXPECT_NEAR(r.Map(QPointF(1, 0)).y(), 1.0, 1e-6);
}
