// The blur, sharpen and noise-reduction windows: their values, the zoom
// blur's failing centre, and the preview rendered from a scaled copy of the
// picture, in a picture view and in the preview window, against the filter
// at full size.
#include "DialogFixtures.h"

#include "../filters/FilterFixtures.h"
#include "../filters/edit/EditFixtures.h"
#include "coreimage/dialogs/RegisterCoreImageDialogs.h"
#include "coreimage/dialogs/WinCIZoomBlur.h"
#include "coreimage/filters/GaussianFilters.h"
#include "coreimage/filters/MotionFilters.h"
#include "coreimage/filters/PointVector.h"
#include "coreimage/filters/TPicEditCoreImageFilter.h"
#include "coreimage/filters/WinCIFilterPreview.h"
#include "coreimage/filters/ZbCIFilterApplier.h"
#include "folderview/commands/ofi/ViewerOFIOperations.h"
#include "folderview/panels/single/MivoImgViewEdit.h"
#include "picture/edit/MPicMng.h"
#include "platform/imaging/AreaReduce.h"
#include "runtime/RuntimeException.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace kavio {
namespace {

using ZbCoreImage::ZbCIFilterRef;

TEST(BlurSettingWindows, SliderPositionsShowAndGiveTheirExactValues) {
    const test::ValueCase cases[] = {
        {"WinCIGaussianBlur", "SlRad", 0, "0.0", "inputRadius", 0},
        {"WinCIGaussianBlur", "SlRad", 1, "0.0", "inputRadius", double(0.01f)},
        {"WinCIGaussianBlur", "SlRad", 10000, "100.0", "inputRadius", 100},
        {"WinCIMotionBlur", "SlAngle", 360, "360.0", "inputAngle", 6.283184051513672},
        {"WinCIMotionBlur", "SlAngle", 180, "180.0", "inputAngle", 3.141592025756836},
        {"WinCIMotionBlur", "SlRad", 1, "0.0", "inputRadius", 0.009999999776482582},
        {"WinCIMotionBlur", "SlRad", 10000, "100.0", "inputRadius", 100},
        {"WinCIZoomBlur", "SlAmt", 0, "0.00", "inputAmount", 0},
        {"WinCIZoomBlur", "SlAmt", 1, "0.01", "inputAmount", double(0.01f)},
        {"WinCIZoomBlur", "SlAmt", 10000, "100.00", "inputAmount", 100},
        {"WinCIUnsharpMask", "SlRad", 10000, "100.0", "inputRadius", 100},
        {"WinCIUnsharpMask", "SlInt", 0, "0.00", "inputIntensity", 0},
        {"WinCINoiseReduction", "SlLevel", 2, "0.00", "inputNoiseLevel", 0.0020000000949949026},
        {"WinCINoiseReduction", "SlLevel", 100, "0.10", "inputNoiseLevel", double(0.1f)},
        {"WinCINoiseReduction", "SlSharp", 400, "0.40", "inputSharpness", 0.4000000059604645},
        {"WinCINoiseReduction", "SlSharp", 2000, "2.00", "inputSharpness", 2},
    };
    for (const test::ValueCase& c : cases) test::CheckValueCase(c);
}

TEST(BlurSettingWindows, ZoomCentreIsRelativeAndGoesFirst) {
    WinCIZoomBlur dialog;
    dialog.SlX()->setValue(0);
    dialog.SlY()->setValue(100);
    EXPECT_EQ(dialog.LbX()->text(), "0.00");
    EXPECT_EQ(dialog.LbY()->text(), "1.00");
    auto filter = std::make_shared<ZbCIZoomBlur>();
    test::RaiseUpdate(dialog, filter);
    const auto centre = filter->GetSettings()->Lookup(QStringLiteral("inputCenter"), Variant()).ObjectAs<ZbCoreImage::PointVector>();
    ASSERT_NE(centre, nullptr);
    EXPECT_TRUE(centre->IsRelative);
    EXPECT_EQ(centre->x, 0.0f);
    EXPECT_EQ(centre->y, 1.0f);
    EXPECT_EQ(test::InputKeys(*filter), QStringList({"inputCenter", "inputAmount"}));
}

// A filter holding no Core Image filter refuses the centre: the amount after
// it is never set, and the error reaches the caller.
TEST(BlurSettingWindows, FailingCentreLeavesTheAmountUnset) {
    struct Unbound : ZbCIZoomBlur {
        Unbound() { Filter.reset(); }
    };
    WinCIZoomBlur dialog;
    auto filter = std::make_shared<Unbound>();
    EXPECT_THROW(test::RaiseUpdate(dialog, filter), NilObjectException);
    EXPECT_TRUE(test::InputKeys(*filter).isEmpty());
}

// A picture view whose preview picture is 400 × 300, whatever it shows.
class SmallView : public test::FakeEditor {
public:
    Picture GetPreviewOut() override {
        previewOut = MPicMng::NewMPicture(400, 300, 32, 1, 1);
        return previewOut;
    }
};

ZbCIFilterRef Blur(float radius) {
    auto f = std::make_shared<ZbCIGaussianBlur>();
    f->inputRadius(radius);
    return f;
}

// 2000 × 1500 previewed into 400 × 300 (a fifth), through a view whose
// preview picture is 400 × 300 and through the picture view itself fitting
// the picture into 400 × 300 (its preview picture is the size the picture
// shows, not the picture's): rendered from the reduced picture with the
// lengths scaled, the preview stays within a level or two of the full render
// reduced, and far from the picture unfiltered.
TEST(BlurSettingWindows, ScaledPreviewInAViewMatchesTheFullRenderReduced) {
    RegisterCoreImageDialogs();
    struct Case {
        const char* what;
        ZbCIFilterRef filter;
        const char* slider;
        int v;
        bool pictureView;
        const char* input; // recorded as 20
        double farther;    // the least difference from the unfiltered picture
    };
    const Case cases[] = {
        {"Gaussian blur at 20", std::make_shared<ZbCIGaussianBlur>(), "SlRad", 2000, false, "inputRadius", 8},
        {"bloom at 20", std::make_shared<ZbCIBloom>(), "SlRad", 2000, false, "inputRadius", 5},
        {"Gaussian blur at 20 in the picture view", std::make_shared<ZbCIGaussianBlur>(), "SlRad", 2000, true,
         "inputRadius", 8},
        {"zoom blur at 20 in the picture view", std::make_shared<ZbCIZoomBlur>(), "SlAmt", 2000, true, "inputAmount",
         5},
    };
    const Picture picture = test::Scene(2000, 1500);
    const QImage plain = imaging::AreaReduce(picture->Image(), {400, 300});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallView small;
        small.picture = picture;
        MivoImgViewEdit fitted;
        fitted.setGeometry(0, 0, 400, 300);
        fitted.SetImage(picture);
        fitted.SetScalAuto(1);
        MivoImgEditor* view = c.pictureView ? static_cast<MivoImgEditor*>(&fitted) : &small;
        const auto task = ViewerOFIOperations::Current().NewCoreImageFilterTask(view, c.filter);
        float scale = 0;
        QImage shown;
        test::WhenModal([&](CIDialogFrame& d) {
            scale = d.PreviewScale();
            d.Slider(c.slider)->setValue(c.v);
            test::HandleWaitingEvents();
            shown = d.PreviewOut()->Image().copy();
            d.PushButton1()->click();
        });
        EXPECT_TRUE(std::static_pointer_cast<TPicEditCoreImageFilter>(task)->OpenSettingWindow(picture));
        EXPECT_FLOAT_EQ(scale, 0.2f);
        EXPECT_EQ(shown.size(), QSize(400, 300));
        const QImage expected = imaging::AreaReduce(test::FullRender(c.filter, picture), {400, 300});
        EXPECT_LT(test::MeanDifference(shown, expected), 2.0);
        EXPECT_GT(test::MeanDifference(shown, plain), c.farther) << "the preview shows the filter";
        EXPECT_EQ(test::Recorded(*c.filter, c.input), 20.0) << "the edit keeps the chosen value";
    }
}

// The pixels along the middle row of the image that lie between the black
// and the yellow of the scene's bars: a few at sharp edges, many where they
// are blurred.
int BlurredEdgePixels(const QImage& image) {
    int count = 0;
    const int y = image.height() / 2;
    for (int x = 0; x < image.width(); ++x) {
        const QRgb c = image.pixel(x, y);
        count += qRed(c) > 40 && qRed(c) < 215 && qBlue(c) < 20;
    }
    return count;
}

// Without a picture view the preview window shows the preview: a sharp
// picture at radius 0, a blurred one at 20.
TEST(BlurSettingWindows, PreviewWindowShowsTheBlur) {
    RegisterCoreImageDialogs();
    const Picture picture = test::Scene(2000, 1500);
    auto filter = std::make_shared<ZbCIGaussianBlur>();
    const auto task = ViewerOFIOperations::Current().NewCoreImageFilterTask(nullptr, filter);
    int sharp = -1, blurred = -1;
    test::WhenModal([&](CIDialogFrame& d) {
        QPointer<WinCIFilterPreview> box = d.PreviewBox();
        if (!box) return d.PushButton2()->click();
        d.Slider("SlRad")->setValue(0);
        test::HandleWaitingEvents();
        sharp = BlurredEdgePixels(box->grab().toImage());
        d.Slider("SlRad")->setValue(2000);
        test::HandleWaitingEvents();
        const QImage grabbed = box->grab().toImage();
        blurred = BlurredEdgePixels(grabbed);
        if (qEnvironmentVariableIsSet("KAVIO_SHOT")) {
            d.move(20, 20);
            QTest::qWait(300);
            if (QScreen* screen = QGuiApplication::primaryScreen())
                screen->grabWindow(0).save(qEnvironmentVariable("KAVIO_SHOT") + "/blur-screen.png");
        }
        d.PushButton1()->click();
    });
    EXPECT_TRUE(std::static_pointer_cast<TPicEditCoreImageFilter>(task)->OpenSettingWindow(picture));
    EXPECT_GE(sharp, 0);
    EXPECT_LT(sharp, 20);
    EXPECT_GT(blurred, 60);
}

// The preview renders a scaled copy; the edit after OK renders the filter
// the user chose at full size. The edit draws its result over the picture
// (a blur's soft border shows the picture under it, not transparency), so
// the expected picture is the blur at 20 drawn the same way.
TEST(BlurSettingWindows, RunAfterOkEqualsTheFilterAtFullSize) {
    RegisterCoreImageDialogs();
    SmallView view;
    view.picture = test::Scene(640, 480);
    auto filter = std::make_shared<ZbCIGaussianBlur>();
    const auto task = ViewerOFIOperations::Current().NewCoreImageFilterTask(&view, filter);
    float scale = 0;
    test::WhenModal([&](CIDialogFrame& d) {
        scale = d.PreviewScale();
        d.Slider("SlRad")->setValue(2000);
        test::HandleWaitingEvents();
        d.PushButton1()->click();
    });
    EXPECT_TRUE(std::static_pointer_cast<TPicEditCoreImageFilter>(task)->OpenSettingWindow(view.picture));
    EXPECT_FLOAT_EQ(scale, 0.625f) << "the preview came from a scaled copy";
    const Picture edited = task->Run(Variant()).ObjectAs<PictureObject>();
    ASSERT_NE(edited, nullptr);
    const Picture over = PictureObject::FromImage(view.picture->Image().copy());
    ZbCoreImage::ZbCIFilterApplier applier(over, Blur(20));
    const QImage full = applier.ExecuteFilter(over, true)->Image();
    EXPECT_EQ(edited->Image(), full) << edited->Image().size().width() << "x" << edited->Image().size().height()
                                     << " format " << int(edited->Image().format()) << " vs " << int(full.format())
                                     << ", mean difference " << test::MeanDifference(edited->Image(), full);
}

} // namespace
} // namespace kavio
