// The plug-in edit task: its archive, a copy made through it editing a
// picture on a worker, the runs that fail (no script or picture, a faulty
// script), a cancel that ends an endless script, and the command table's
// entry that makes the task of a chosen Picture-menu item.
#include "../ScriptingFixture.h"

#include "core/archive/DictionaryServices.h"
#include "messages/MC.h"
#include "picture/edit/MPicMng.h"
#include "scripting/plugins/GraphicsPlugin.h"
#include "scripting/plugins/KSGraphicsPluginWindow.h"
#include "scripting/plugins/TPicEditExecuteImgPlugin.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace kavio::test {
namespace {

using PluginTask = ScriptingTest;

// A plug-in folder whose script paints the picture with Tint (a setting).
FolderItem WriteTintPlugin(const QTemporaryDir& dir) {
    QDir(dir.path()).mkpath(QStringLiteral("Tint"));
    // Item(0) names the setting, and the lines that start with its name describe it. Its value
    // RGB(0,128,0) is the green that the test looks for in the source and in the picture.
    WriteAll(dir.path() + QStringLiteral("/Tint/pluginsetting.ppref"),
             "!Format=[PlanePrefs]\n!DocumentName=[Class:GraphicsPlugin]\n!DocumentVersion=[100]\n"
             "HasSetting=[True]\nScriptFile=[script.zbs]\nItem(0)=[Tint]\nTint.Type=[ColorWell]\n"
             "Tint.Caption=[Tint]\nTint.Value=[RGB(0,128,0)]\n");
    WriteAll(dir.path() + QStringLiteral("/Tint/script.zbs"), "ForeColor = Tint\rFillRect 0,0,Width,Height");
    return FolderItem(dir.path() + QStringLiteral("/Tint/pluginsetting.ppref"));
}

Picture WhitePicture(int w, int h) {
    const Picture p = MPicMng::NewMPicture(w, h, 32, 1, 1);
    p->Image().fill(qRgb(255, 255, 255));
    return p;
}

// Follows one task through the settings dialog, its archive and a copy, then runs the copy alone.
// The copy can run on a worker because it carries the finished source and the folder as values and
// needs neither the plug-in object nor a dialog.
TEST_F(PluginTask, TheArchiveCarriesTheScriptAndFolderAndACopyEditsAPictureOnAWorker) {
    QTemporaryDir dir;
    auto plugin = std::make_shared<GraphicsPlugin>(WriteTintPlugin(dir));
    ASSERT_TRUE(plugin->IsValid());
    auto task = std::make_shared<TPicEditExecuteImgPlugin>(nullptr, plugin);
    EXPECT_EQ(task->TaskName(), MC::RunScript());
    {
        // Presses OK in place of the user. The braces end its life before the copy is made, so it
        // would not answer a dialog opened after that.
        const KSGraphicsPluginWindow::ScopedModalRunner ok([](KSGraphicsPluginWindow& w) { w.PushButton1_Action(); });
        ASSERT_TRUE(task->OpenSettingWindow(WhitePicture(30, 10)));
    }
    EXPECT_TRUE(task->ParamSource().contains(QStringLiteral("Tint = RGB(0,128,0)\r")));

    const DictionaryRef archive = DictionaryServices::Dictionary_InitDictWithArchive(task->Archive());
    ASSERT_TRUE(archive);
    QStringList keys;
    for (const Variant& k : archive->Keys()) keys << k.StringValue();
    // The lists are compared in order too, so a key that is added or moved fails here. The class
    // is part of a key's name, and a task takes over an archive's values when that key fits.
    EXPECT_EQ(keys, (QStringList{"Class:TPicEditExecuteImgPlugin", "ParamSource", "PluginDir", "ArchiveInfoText"}));
    EXPECT_EQ(archive->Value(QStringLiteral("ArchiveInfoText")).StringValue(), QStringLiteral("KavioZBScript:Graphics"));

    const auto copy = std::dynamic_pointer_cast<TPicEditExecuteImgPlugin>(task->Copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ParamPlug(), nullptr);
    EXPECT_EQ(copy->ParamSource(), task->ParamSource());
    EXPECT_EQ(copy->PluginDir(), plugin->GetPluginDirectory());
    EXPECT_FALSE(copy->OpenSettingWindow(nullptr)); // a copy never asks again

    const Picture picture = WhitePicture(8, 6);
    Variant result;
    std::thread worker([&] { result = copy->Run(Variant(picture)); });
    worker.join();
    EXPECT_EQ(copy->ErrorCode(), 0);
    EXPECT_EQ(result.ObjectAs<PictureObject>(), picture); // drawn in place
    // The last pixel of the 8 x 6 picture, so the fill has reached the far corner.
    EXPECT_EQ(picture->Image().pixel(7, 5), qRgb(0, 128, 0));

    // A dictionary of another class leaves a fresh task as it was.
    TPicEditExecuteImgPlugin fresh;
    const DictionaryRef other = Dictionary::Create();
    other->SetValue(QStringLiteral("ParamSource"), QStringLiteral("Print 1"));
    fresh.InitWithArchive(DictionaryServices::Dictionary_Description(other));
    EXPECT_EQ(fresh.ParamSource(), QString());
}

TEST_F(PluginTask, RunsThatFailLeaveNoResult) {
    QTemporaryDir dir;
    struct Case {
        const char* what;
        const char* source;
        bool picture;
        int code;
    };
    // Code 4 goes with a missing input and 10000 with a fault in the script. The third source
    // lacks the last argument of FillRect; the fourth draws first and then writes a(5) of an array
    // declared as a(1), so even a script that got part of the way gives no result.
    const Case cases[] = {
        {"no script", "", true, 4},
        {"no picture", "FillRect 0,0,2,2", false, 4},
        {"does not compile", "FillRect 0,0,2,", true, 10000},
        {"run-time error", "FillRect 0,0,2,2\rDim a(1) As Integer\ra(5) = 1", true, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DictionaryRef d = Dictionary::Create();
        // Without this key the task would ignore the archive, and the cases would look like the
        // one with no script.
        d->SetValue(QStringLiteral("Class:TPicEditExecuteImgPlugin"), true);
        d->SetValue(QStringLiteral("ParamSource"), QString::fromUtf8(c.source));
        d->SetValue(QStringLiteral("PluginDir"), Variant::FromBytes(QFile::encodeName(dir.path())));
        TPicEditExecuteImgPlugin task;
        task.InitWithArchive(DictionaryServices::Dictionary_Description(d));
        const Picture picture = c.picture ? WhitePicture(4, 4) : nullptr;
        Variant result;
        std::thread worker([&] { result = task.Run(c.picture ? Variant(picture) : Variant()); });
        worker.join();
        EXPECT_TRUE(result.IsNil());
        EXPECT_EQ(task.ErrorCode(), c.code);
    }
    // Errors raised on the workers wait for the main thread, so they are delivered here, before
    // the count.
    MainThreadCallbackExecutor::ProcessPending();
    EXPECT_EQ(prompter->Messages().size(), 2u); // the runner reported each script error once
}

TEST_F(PluginTask, ACancelEndsAnEndlessScript) {
    const DictionaryRef d = Dictionary::Create();
    d->SetValue(QStringLiteral("Class:TPicEditExecuteImgPlugin"), true);
    // The pixel is a signal to the main thread: it turns RGB(1,2,3) right before the loop starts,
    // a color the white picture does not have earlier.
    d->SetValue(QStringLiteral("ParamSource"), QStringLiteral("Pixel(0,0) = RGB(1,2,3)\rWhile True\rWend"));
    d->SetValue(QStringLiteral("PluginDir"), QStringLiteral("/"));
    TPicEditExecuteImgPlugin task;
    task.InitWithArchive(DictionaryServices::Dictionary_Description(d));
    const Picture picture = WhitePicture(4, 4);
    Variant result;
    std::thread worker([&] { result = task.Run(Variant(picture)); });
    // Waits until the script is in its loop.
    while (picture->Image().pixel(0, 0) != qRgb(1, 2, 3)) std::this_thread::yield();
    // Called from the main thread while the worker is still inside Run. If the request had no
    // effect, join would not return and the test would hang.
    task.ReqCancel();
    worker.join();
    EXPECT_TRUE(result.IsNil());
    EXPECT_NE(task.ErrorCode(), 0);
}

} // namespace
} // namespace kavio::test
