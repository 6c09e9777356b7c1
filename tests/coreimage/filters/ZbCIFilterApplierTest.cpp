// The applier: its chain, renders with and without relinking, new and given
// pictures, scaled previews (and the chain left as it was when one fails),
// drawing into a painter with the result's top at the top, and a blur's
// grown result laid over the picture at its own extent.
#include "FilterFixtures.h"

#include "coreimage/filters/ColorFilters.h"
#include "coreimage/filters/GaussianFilters.h"
#include "coreimage/filters/GeometryFilters.h"
#include "coreimage/filters/ZbCIFilterApplier.h"
#include "runtime/RuntimeException.h"

#include <QtGui/QPainter>
#include <gtest/gtest.h>

using namespace kavio;
using namespace kavio::ZbCoreImage;

namespace {

// Exposes the protected scaling filter maker.
class OpenApplier : public ZbCIFilterApplier {
public:
    using ZbCIFilterApplier::ZbCIFilterApplier;
    using ZbCIFilterApplier::UpdatePreviewFilter;
};

} // namespace

TEST(ZbCIFilterApplierTest, ChainSkipsNothingsAndEmptyChainsRenderNothing) {
    const auto gamma = std::make_shared<ZbCIGammaAdjust>();
    ZbCIFilterApplier one(test::SolidPicture(4, 4, Qt::red), std::vector<ZbCIFilterRef>{nullptr, gamma, nullptr});
    ASSERT_EQ(one.Filters().size(), 1u);
    EXPECT_EQ(one.Filters()[0], gamma);

    ZbCIFilterApplier empty(test::SolidPicture(4, 4, Qt::red), std::vector<ZbCIFilterRef>{});
    const Picture given = test::SolidPicture(4, 4, Qt::blue);
    const QImage before = given->Image().copy();
    EXPECT_FALSE(empty.ExecuteFilter(given, true));
    EXPECT_FALSE(empty.ExecuteFilter(0.5f, given, true));
    EXPECT_EQ(given->Image(), before);
    EXPECT_TRUE(empty.Filters().empty());
    QImage surface(4, 4, QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::white);
    {
        QPainter p(&surface);
        empty.ExecuteFilter(&p, true);
        ZbCIFilterApplier noInput(Picture(), gamma);
        noInput.ExecuteFilter(&p, true);
        EXPECT_FALSE(noInput.ExecuteFilter(Picture(), true));
    }
    EXPECT_EQ(surface.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_THROW(empty.SetInputPicture(nullptr), NilObjectException);
}

TEST(ZbCIFilterApplierTest, OnlyARelinkedRenderShowsAChangeOfAnEarlierMember) {
    const auto exposure = std::make_shared<ZbCIExposureAdjust>();
    exposure->inputEV(0);
    const auto gamma = std::make_shared<ZbCIGammaAdjust>();
    gamma->inputPower(1);
    const Picture picture = test::SolidPicture(640, 480, QColor(100, 100, 100));
    ZbCIFilterApplier applier(picture, std::vector<ZbCIFilterRef>{exposure, gamma});
    const Picture first = applier.ExecuteFilter(Picture(), true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Image().size(), QSize(640, 480));
    EXPECT_EQ(first->HorizontalResolution(), 72.0);
    EXPECT_EQ(first->Image().pixel(5, 5), qRgb(100, 100, 100));

    exposure->inputEV(1); // doubles every component
    EXPECT_EQ(applier.ExecuteFilter(Picture(), false)->Image().pixel(5, 5), qRgb(100, 100, 100));
    EXPECT_EQ(applier.ExecuteFilter(Picture(), true)->Image().pixel(5, 5), qRgb(200, 200, 200));
    // A change of the last member shows without relinking.
    gamma->inputPower(2);
    const int v = int(std::lround(std::pow(200 / 255.0, 2) * 255));
    EXPECT_EQ(applier.ExecuteFilter(Picture(), false)->Image().pixel(5, 5), qRgb(v, v, v));
}

TEST(ZbCIFilterApplierTest, ScaledRenderFillsTheCornerAndLeavesTheChainAsItWas) {
    const auto sepia = std::make_shared<ZbCISepiaTone>();
    sepia->inputIntensity(0);
    ZbCIFilterApplier applier(test::SolidPicture(640, 480, QColor(10, 200, 30)), sepia);
    const Picture small = test::SolidPicture(160, 120, Qt::white);
    EXPECT_EQ(applier.ExecuteFilter(0.25f, small, true), small);
    for (const QPoint at : {QPoint(0, 0), QPoint(159, 119), QPoint(80, 60)})
        EXPECT_EQ(small->Image().pixel(at), qRgb(10, 200, 30)) << at.x() << "," << at.y();
    EXPECT_EQ(applier.Filters(), std::vector<ZbCIFilterRef>{sepia});

    // Into a picture of the full size: the lower-left corner.
    const Picture full = applier.ExecuteFilter(0.5f, Picture(), true);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->Image().size(), QSize(640, 480));
    EXPECT_EQ(full->Image().pixel(0, 479), qRgb(10, 200, 30));
    EXPECT_EQ(full->Image().pixel(319, 240), qRgb(10, 200, 30));
    EXPECT_EQ(full->Image().pixel(0, 239), qRgb(255, 255, 255));
    EXPECT_EQ(full->Image().pixel(320, 479), qRgb(255, 255, 255));
    EXPECT_EQ(applier.Filters().size(), 1u);

    // The scaling filter of a preview is a new affine transform each time.
    OpenApplier open(Picture(), sepia);
    const auto f = open.UpdatePreviewFilter(0.25f);
    CocoaLibMod::NSAffinTransform quarter = CocoaLibMod::NSAffinTransform::transform();
    quarter.scaleBy(0.25f);
    EXPECT_EQ(f->GetCIFilter()->valueForKey(QStringLiteral("inputTransform")).AsTransform(), quarter);
    EXPECT_NE(open.UpdatePreviewFilter(0.25f), f);
}

TEST(ZbCIFilterApplierTest, FailedScaledRenderLeavesTheChainAsItWas) {
    test::ScopedFailingFilter registered;
    const auto gamma = std::make_shared<ZbCIGammaAdjust>();
    gamma->inputPower(1);
    const ZbCIFilterRef failing = test::Bound(test::ScopedFailingFilter::kName);
    ZbCIFilterApplier applier(test::SolidPicture(64, 48, Qt::gray), std::vector<ZbCIFilterRef>{gamma, failing});
    const std::vector<ZbCIFilterRef> before = applier.Filters();
    EXPECT_THROW(applier.ExecuteFilter(0.5f, Picture(), true), RuntimeException);
    EXPECT_EQ(applier.Filters(), before);

    // Later renders are not scaled: with the failing member gone, the full size.
    applier.Filters().pop_back();
    const Picture out = applier.ExecuteFilter(Picture(), true);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Image().pixel(63, 0), QColor(Qt::gray).rgb());
}

TEST(ZbCIFilterApplierTest, DrawingIntoAPainterPutsTheTopAtTheTop) {
    const auto gamma = std::make_shared<ZbCIGammaAdjust>();
    gamma->inputPower(1);
    ZbCIFilterApplier applier(test::SolidPicture(100, 200, Qt::red), gamma);
    QImage surface(100, 300, QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::white);
    {
        QPainter p(&surface);
        applier.ExecuteFilter(&p, true);
    }
    EXPECT_EQ(surface.pixel(50, 0), qRgb(255, 0, 0));
    EXPECT_EQ(surface.pixel(50, 199), qRgb(255, 0, 0));
    EXPECT_EQ(surface.pixel(50, 200), qRgb(255, 255, 255));
    EXPECT_EQ(surface.pixel(99, 299), qRgb(255, 255, 255));
    applier.ExecuteFilter(static_cast<QPainter*>(nullptr), true); // nothing
}

TEST(ZbCIFilterApplierTest, HalfTransparentResultsAreLaidOverTheGivenPicture) {
    const auto gamma = std::make_shared<ZbCIGammaAdjust>();
    gamma->inputPower(1);
    QImage input(2, 1, QImage::Format_ARGB32_Premultiplied);
    input.setPixel(0, 0, qPremultiply(qRgba(255, 0, 0, 128)));
    input.setPixel(1, 0, 0);
    ZbCIFilterApplier applier(PictureObject::FromImage(input), gamma);
    const Picture blue = test::SolidPicture(2, 1, Qt::blue);
    applier.ExecuteFilter(blue, true);
    EXPECT_EQ(blue->Image().pixel(0, 0), qRgb(128, 0, 127));
    EXPECT_EQ(blue->Image().pixel(1, 0), qRgb(0, 0, 255));
}

// An edit renders onto its own copy of the picture: a new picture holds
// the result laid over that copy, and the copy is read, never written (a
// blur's tiles read pixels around their own).
TEST(ZbCIFilterApplierTest, RenderingOntoAPictureLeavesItAsItWas) {
    const Picture copy = test::NoisyPicture(120, 90, 3, true);
    const QImage before = copy->Image().copy();
    auto blur = std::make_shared<ZbCIGaussianBlur>();
    blur->inputRadius(4);
    ZbCIFilterApplier applier(copy, blur);
    const Picture out = applier.ExecuteFilterOnto(copy, true);
    ASSERT_TRUE(out);
    EXPECT_NE(out, copy);
    EXPECT_EQ(copy->Image(), before);
    // As laying the result over a picture of the copy's pixels gives.
    const Picture over = PictureObject::FromImage(before.copy());
    EXPECT_EQ(out->Image(), applier.ExecuteFilter(over, true)->Image());
    EXPECT_THROW(applier.ExecuteFilterOnto(Picture(), true), RuntimeException);
}

TEST(ZbCIFilterApplierTest, ABlurredDotStaysCentredOnTheInput) {
    // A white dot of 5 × 5 at the centre of a black 400 × 300 picture: the
    // blur's grown result is drawn at its own extent, so the light stays
    // centred on the dot and the picture keeps its size. (The faded edges
    // of the result lie over the new picture's white, so only the middle
    // is weighed.)
    const Picture picture = test::SolidPicture(400, 300, Qt::black);
    for (int y = 148; y < 153; ++y)
        for (int x = 198; x < 203; ++x) picture->Image().setPixel(x, y, qRgb(255, 255, 255));
    auto blur = std::make_shared<ZbCIGaussianBlur>();
    blur->inputRadius(6);
    ZbCIFilterApplier applier(picture, blur);
    const Picture out = applier.ExecuteFilter(Picture(), true);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->Image().size(), QSize(400, 300));
    double sum = 0, sx = 0, sy = 0;
    int brightest = 0;
    QPoint at;
    for (int y = 100; y < 200; ++y)
        for (int x = 150; x < 250; ++x) {
            const int v = qRed(out->Image().pixel(x, y));
            sum += v;
            sx += v * (x + 0.5);
            sy += v * (y + 0.5);
            if (v > brightest) {
                brightest = v;
                at = QPoint(x, y);
            }
        }
    ASSERT_GT(sum, 0);
    EXPECT_NEAR(sx / sum, 200.5, 0.05);
    EXPECT_NEAR(sy / sum, 150.5, 0.05);
    EXPECT_EQ(at, QPoint(200, 150));
    EXPECT_EQ(out->Image().pixel(150, 100), qRgb(0, 0, 0));
    // Mirror images of each other about the dot's centre.
    for (const QPoint d : {QPoint(3, 0), QPoint(0, 4), QPoint(5, 2)})
        EXPECT_EQ(out->Image().pixel(QPoint(200, 150) + d), out->Image().pixel(QPoint(200, 150) - d)) << d.x() << "," << d.y();
}
