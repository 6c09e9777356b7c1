// The plug-in settings dialog's preview run on its worker while the main
// thread serves the dialog: a runaway script holds nothing still, a later
// change or the dialog's end stops it, and a stop is no error.
#include "../../ScriptingFixture.h"

#include "picture/edit/MPicMng.h"
#include "scripting/KavioScriptMng.h"
#include "scripting/plugins/KSGraphicsPluginWindow.h"
#include "support/TestSupport.h"

#include <QtWidgets/QSlider>
#include <gtest/gtest.h>

namespace kavio::test {
namespace {

using PluginPreview = ScriptingTest;

// A script that runs for ever below Level 50 (and says so in the store
// first): its preview runs off the main thread, which goes on serving the
// dialog; moving the slider stops it and the new values' preview shows;
// Cancel stops the next endless one. Neither stop is reported.
TEST_F(PluginPreview, ARunawayPreviewLeavesTheDialogFreeAndItsStopsAreNoErrors) {
    KSGraphicsPluginWindow w;
    w.CreateElement_Slider(QStringLiteral("Level"), QStringLiteral("Level"), 10, 0, 255);
    const auto looping = [](int level) {
        const Variant said = KavioScriptMng::GetPref(QStringLiteral("kvtest.looping"));
        return said.StringValue().trimmed() == QString::number(level);
    };
    KavioScriptMng::SetPref(QStringLiteral("kvtest.looping"), Variant());
    QRgb shown = 0;
    bool secondLooping = false;
    const KSGraphicsPluginWindow::ScopedModalRunner runner([&](KSGraphicsPluginWindow& d) {
        // The dialog is up and serving events while the first run loops.
        EXPECT_TRUE(WaitUntil([&] { return looping(10); }));
        EXPECT_TRUE(d.PreviewPending());
        d.Item_Slider(1)->setValue(200);
        EXPECT_TRUE(WaitUntil([&] { return !d.PreviewPending(); }));
        if (d.Canvas1()->Backdrop()) shown = d.Canvas1()->Backdrop()->Image().pixel(100, 100);
        d.Item_Slider(1)->setValue(20);
        secondLooping = WaitUntil([&] { return looping(20); });
        d.PushButton2_Action();
    });
    w.InitWithScript(QStringLiteral("If Level < 50 Then\r"
                                    "KS_SetPref(\"kvtest.looping\", Str(Level))\r"
                                    "While True\rWend\r"
                                    "End If\r"
                                    "ForeColor = RGB(Level,0,0)\rFillRect 0,0,200,200"),
                     QStringLiteral("t"), QString(), MPicMng::NewMPicture(20, 20, 32, 1, 1), FolderItem());
    EXPECT_EQ(shown, qRgb(200, 0, 0));
    EXPECT_TRUE(secondLooping);
    EXPECT_FALSE(w.PreviewPending());
    // Reports of a worker's run reach the main thread after it.
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(Boxes(), QStringList()) << "a stopped preview is no error";
}

} // namespace
} // namespace kavio::test
