// The hue, colour-control, exposure and gamma windows: their range ends,
// the chain's order, the hidden saturation row, and a gamma edit from the
// window's preview to the run.
#include "DialogFixtures.h"

#include "../filters/FilterFixtures.h"
#include "../filters/edit/EditFixtures.h"
#include "coreimage/dialogs/RegisterCoreImageDialogs.h"
#include "coreimage/dialogs/WinCICHueAdjust.h"
#include "coreimage/dialogs/WinCIColorControls.h"
#include "coreimage/dialogs/WinCIExposureAdjust.h"
#include "coreimage/dialogs/WinCIGammaAdjust.h"
#include "coreimage/dialogs/WinCustomCIHSVAdjust.h"
#include "coreimage/filters/ColorFilters.h"
#include "coreimage/filters/TPicEditCoreImageFilter.h"
#include "coreimage/filters/WinCIFilterPreview.h"
#include "coreimage/filters/ZbCustomCIHSVAdjust.h"
#include "folderview/panels/single/MivoImgViewEdit.h"
#include "folderview/commands/ofi/ViewerOFIOperations.h"
#include "messages/MC.h"
#include "runtime/RuntimeException.h"

#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <gtest/gtest.h>

namespace kavio {
namespace {

using ZbCoreImage::ZbCIFilterRef;

// A locale whose decimal point is a comma, while it lives.
class ScopedCommaLocale {
public:
    ScopedCommaLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~ScopedCommaLocale() { QLocale::setDefault(was_); }

private:
    // Members are initialised before the constructor body runs, so this default-constructed
    // QLocale holds the earlier default locale, and the destructor puts that one back.
    QLocale was_;
};

// A row names the window, a slider and its position, the label text, and the key and number the
// filter must then hold. The closing 0 or 1 of the HSV rows is the index of the chain member that
// holds the key.
TEST(ToneSettingWindows, SliderPositionsShowAndGiveTheirExactValues) {
    // Degrees become radians by 3.141592 / 180. The HSV window records the double, so 1 gives
    // 0.01745328888888889; the hue window's number is rounded to float first, which gives
    // 0.017453288659453392. The percent sliders differ in the same way: 33 is 0.33 in the HSV
    // window but double(0.33f) in the colour-control window.
    const test::ValueCase cases[] = {
        {"WinCICHueAdjust", "SlHue", -180, "-180", "inputAngle", -3.141592025756836},
        {"WinCICHueAdjust", "SlHue", 180, "180", "inputAngle", 3.141592025756836},
        {"WinCICHueAdjust", "SlHue", 90, "90", "inputAngle", 1.570796012878418},
        {"WinCICHueAdjust", "SlHue", 1, "1", "inputAngle", 0.017453288659453392},
        {"WinCustomCIHSVAdjust", "SlHue", -180, "-180.0", "inputAngle", -3.141592, 0},
        {"WinCustomCIHSVAdjust", "SlHue", 180, "180.0", "inputAngle", 3.141592, 0},
        {"WinCustomCIHSVAdjust", "SlHue", 1, "1.0", "inputAngle", 0.01745328888888889, 0},
        {"WinCustomCIHSVAdjust", "SlSat", 0, "0.00", "inputSaturation", 0, 1},
        {"WinCustomCIHSVAdjust", "SlSat", 300, "3.00", "inputSaturation", 3, 1},
        {"WinCustomCIHSVAdjust", "SlBri", -100, "-1.00", "inputBrightness", -1, 1},
        {"WinCustomCIHSVAdjust", "SlBri", 33, "0.33", "inputBrightness", 0.33, 1},
        {"WinCIColorControls", "SlBri", -100, "-1.00", "inputBrightness", -1},
        {"WinCIColorControls", "SlBri", 33, "0.33", "inputBrightness", double(0.33f)},
        {"WinCIColorControls", "SlCont", 25, "0.25", "inputContrast", 0.25},
        {"WinCIColorControls", "SlCont", 400, "4.00", "inputContrast", 4},
        {"WinCIExposureAdjust", "SlEV", -500, "-5.00", "inputEV", -5},
        {"WinCIExposureAdjust", "SlEV", 500, "5.00", "inputEV", 5},
        {"WinCIExposureAdjust", "SlEV", 1, "0.01", "inputEV", double(0.01f)},
        {"WinCIGammaAdjust", "SlPow", 10, "0.10", "inputPower", double(0.1f)},
        {"WinCIGammaAdjust", "SlPow", 300, "3.00", "inputPower", 3},
        {"WinCIGammaAdjust", "SlPow", 150, "1.50", "inputPower", 1.5},
    };
    // A label formatted by the default locale would read 0,33 here and fail its row.
    const ScopedCommaLocale comma; // the decimal point stays '.'
    for (const test::ValueCase& c : cases) test::CheckValueCase(c);
}

TEST(ToneSettingWindows, ChainStopsAtTheFirstSetterThatFails) {
    WinCustomCIHSVAdjust dialog;
    // The chain is told which setter fails. The window sets saturation, then brightness, then the
    // hue angle, so the log ends after the entry of member 1's saturation and the angle is not
    // reached.
    auto chain = std::make_shared<test::LoggedHsvChain>(QStringLiteral("inputBrightness"));
    EXPECT_THROW(test::RaiseUpdate(dialog, chain), NilObjectException);
    EXPECT_EQ(*chain->log, QStringList{"1:inputSaturation"}) << "the hue is not set";
}

// The saturation row lies beyond the window's right edge: never drawn, yet
// every update sets the filter's saturation to 1.
TEST(ToneSettingWindows, ColorControlsHiddenSaturationRowAlwaysGivesOne) {
    WinCIColorControls dialog;
    dialog.show();
    // Visible regions and the grabbed picture mean something only once the window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QRect window = dialog.rect();
    // The row is not hidden in Qt's sense: isVisible() stays true. It is its place outside the
    // parent's rectangle that clips it, which leaves an empty visible region.
    for (const char* name : {"Label1", "SlSat", "LbSat"}) {
        QWidget* w = dialog.findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible()) << name;
        EXPECT_FALSE(window.intersects(w->geometry())) << name;
        EXPECT_TRUE(w->visibleRegion().isEmpty()) << name;
    }
    EXPECT_EQ(dialog.Label1()->text(), MC::Sat_c());
    // A widget's geometry is in its parent's coordinates, so only direct children can be compared
    // with the dialog's own rectangle.
    for (QWidget* w : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->objectName() == "Label1" || w->objectName() == "SlSat" || w->objectName() == "LbSat") continue;
        EXPECT_TRUE(window.contains(w->geometry())) << w->objectName().toStdString();
    }
    const QImage shot = dialog.grab().toImage();
    // The grab is in device pixels; dividing by the pixel ratio gives the logical size on a scaled
    // screen too.
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(365, 187));
    if (qEnvironmentVariableIsSet("KAVIO_SHOT")) shot.save(qEnvironmentVariable("KAVIO_SHOT") + "/colorcontrols.png");

    auto filter = std::make_shared<ZbCIColorControls>();
    // Starts away from 1, so that the 1 found below can only come from the update.
    filter->inputSaturation(2.5f);
    for (int bri : {0, 40, -70}) {
        dialog.SlBri()->setValue(bri);
        test::RaiseUpdate(dialog, filter);
        EXPECT_EQ(test::Recorded(*filter, "inputSaturation"), 1.0);
        // The slider counts hundredths and the setter takes a float: 40 is recorded as
        // double(0.4f), not as 0.4.
        EXPECT_EQ(test::Recorded(*filter, "inputBrightness"), double(float(bri / 100.0)));
    }
}

// The edit the menus make: its window previews into the picture view; after
// OK the run applies what the window showed.
TEST(ToneSettingWindows, GammaEditPreviewsInTheViewAndRunsWithTheShownPower) {
    RegisterCoreImageDialogs();
    test::FakeEditor view;
    view.picture = test::NoisyPicture(64, 48, 7);
    auto filter = std::make_shared<ZbCIGammaAdjust>();
    const auto task = ViewerOFIOperations::Current().NewCoreImageFilterTask(&view, filter);
    // This check is what makes the static cast to the same class further down valid.
    ASSERT_NE(std::dynamic_pointer_cast<TPicEditCoreImageFilter>(task), nullptr);

    // Renders with a fresh filter, so the expected image does not depend on the filter that the
    // window is editing.
    auto gammaOf = [&](float power) {
        auto f = std::make_shared<ZbCIGammaAdjust>();
        f->inputPower(power);
        return test::Render(f, view.picture);
    };
    QImage atOpen, afterMove;
    int updatesAtOpen = 0;
    // The callback has to be in place before OpenSettingWindow, which does not return until the
    // window is closed; the click on PushButton1 at its end closes it.
    test::WhenModal([&](CIDialogFrame& d) {
        // The previews are computed off the main thread: each is waited for.
        test::WaitForPreview(d);
        // A deep copy, because the next preview replaces what the view shows.
        atOpen = view.previewOut->Image().copy();
        updatesAtOpen = view.previewUpdates;
        d.Slider("SlPow")->setValue(150);
        test::WaitForPreview(d);
        afterMove = view.previewOut->Image().copy();
        d.PushButton1()->click();
    });
    EXPECT_TRUE(std::static_pointer_cast<TPicEditCoreImageFilter>(task)->OpenSettingWindow(view.picture));
    // One update for opening and one for the slider move: OK adds no further preview, and the
    // preview is ended exactly once.
    EXPECT_EQ(updatesAtOpen, 1);
    EXPECT_EQ(view.previewUpdates, 2);
    EXPECT_EQ(view.previewEnds, 1);
    // No power was set on the filter, so 0.75 is the window's own opening position.
    EXPECT_EQ(atOpen, gammaOf(0.75f));
    EXPECT_EQ(afterMove, gammaOf(1.5f));
    EXPECT_NE(afterMove, atOpen);

    // The argument carries no picture, so the task has to edit the view's picture, with the power
    // 1.50 left by the slider at 150.
    const Variant result = task->Run(Variant());
    const Picture edited = result.ObjectAs<PictureObject>();
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->Image(), gammaOf(1.5f));
}

// Without a picture view (a filter chosen over a folder window's selection)
// the window previews in a window of its own, which closes with it.
TEST(ToneSettingWindows, HsvEditWithoutViewPreviewsInItsOwnWindow) {
    RegisterCoreImageDialogs();
    Picture picture = test::SolidPicture(480, 320, QColor(40, 90, 200));
    {
        QPainter p(&picture->Image());
        p.fillRect(QRect(60, 60, 160, 120), QColor(230, 200, 40));
        p.setBrush(QColor(200, 40, 40));
        p.drawEllipse(QRect(260, 120, 150, 150));
    }
    auto filter = std::make_shared<ZbCustomCIHSVAdjust>();
    const auto task = ViewerOFIOperations::Current().NewCoreImageFilterTask(nullptr, filter);
    // A QPointer turns null when its widget is deleted, so it can still be asked after the window
    // has closed.
    QPointer<WinCIFilterPreview> box;
    QRgb blueShown = 0;
    test::WhenModal([&](CIDialogFrame& d) {
        box = d.PreviewBox();
        d.Slider("SlHue")->setValue(180);
        test::WaitForPreview(d);
        // Without a preview window blueShown stays 0, whose red and blue are equal, and the colour
        // check below fails instead of a null pointer being used.
        if (box) {
            const QImage shown = box->MainView()->PreviewImg()->Image();
            // A point near the top right corner, which the rectangle and the ellipse leave blue.
            blueShown = shown.pixel(shown.width() - 5, 5);
        }
        // KAVIO_SHOT=<folder>: the screen with the window and its preview.
        if (qEnvironmentVariableIsSet("KAVIO_SHOT")) {
            d.move(20, 20);
            QTest::qWait(300);
            if (QScreen* screen = QGuiApplication::primaryScreen())
                screen->grabWindow(0).save(qEnvironmentVariable("KAVIO_SHOT") + "/hsv-own-preview.png");
        }
        d.PushButton1()->click();
    });
    EXPECT_TRUE(std::static_pointer_cast<TPicEditCoreImageFilter>(task)->OpenSettingWindow(picture));
    EXPECT_TRUE(box.isNull()) << "closed with the window";
    // The blue background turned half way round the hue circle.
    EXPECT_GT(qRed(blueShown), qBlue(blueShown));
    // Member 0 of the chain holds the hue angle: 180 degrees are 3.141592 as a double, with no
    // rounding to float.
    EXPECT_EQ(test::Recorded(*filter->Members()[0], "inputAngle"), 3.141592);
}

} // namespace
} // namespace kavio
