#include "ShellFixture.h"

#include "app/menus/Menu.h"
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/prefs/DictionaryFile.h"
#include "core/prefs/PrefMng.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "messages/MC.h"
#include "runtime/RuntimeException.h"
#include "runtime/menus/Menus.h"
#include "runtime/script/ScriptLimits.h"
#include "scripting/KavioZBScript.h"
#include "support/SmallDisk.h"
#include "tasks/AppQuitLocker.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <atomic>
#include <thread>

namespace kavio {
namespace {

using test::ShellTest;

// Picture viewers as far as quitting sees them: the registry counts them,
// the closer asks each; those listed in `refusing` refuse.
class FakeViewers : public PictureViewerRegistryIF {
public:
    int64_t CountViewer() override { return count; }
    ItemStatusTableRef StatusTableAt(int64_t) override { return nullptr; }
    bool ActivateViewerForStatus(const ItemStatusRef&) override { return false; }
    void OpenBackground(const QList<KavioFileRef>&) override {}
    int64_t count = 0;
};

const QStringList kSaves{"SaveSystemRepoert",  "SaveVerCheckMng",    "SavePictureViewerSettings",
                         "SaveRenamerMng",     "SavePicEditMng",     "SaveKavioPickupMng",
                         "SaveHistorySearch",  "SaveFolderViewerMng", "SaveKavioFolderMng"};

TEST_F(ShellTest, QuitSavesTheNineInOrderThenWritesThePreferenceFile) {
    AppPref::InitAppPref();
    App()->PrIsInited = true;
    EXPECT_FALSE(App()->Event_CancelClose());
    EXPECT_EQ(Ran(), kSaves + QStringList{"SaveAppPref"});
    EXPECT_EQ(RowsOf({"App"}), (QStringList{"App|アプリケーションの終了が要求されました",
                                            "App|アプリケーションの終了要求を受理しました",
                                            "App|各モジュールに設定保存を要求します",
                                            "App|設定をファイルに保存します"}));
    // The file holds the running version for the next start.
    ASSERT_TRUE(QFileInfo::exists(SpFolders::AppPrefFile()));
    AppPref::InitAppPref();
    EXPECT_EQ(AppPref::LastOpenVer(), 506);
}

TEST_F(ShellTest, AFailingSaveLosesNeitherTheLaterSavesNorThePreferenceFile) {
    AppPref::InitAppPref();
    App()->PrIsInited = true;
    AppManagers::Set(QStringLiteral("SavePicEditMng"),
                     [] { throw RuntimeException(QStringLiteral("edit settings not writable")); });
    EXPECT_FALSE(App()->Event_CancelClose());
    QStringList expected = kSaves + QStringList{"SaveAppPref"};
    expected.removeAll("SavePicEditMng");
    EXPECT_EQ(Ran(), expected);
    EXPECT_EQ(RowsOf({"App.SaveKavio:SavePicEditMng"}).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(SpFolders::AppPrefFile()));
}

// A quit onto a full disk (the settings folder's file system filled up):
// the preference file, the visited-folder history and a pick-up list written
// at the end of the managers are left as they were, not emptied, and the
// user is told once which files and why.
TEST_F(ShellTest, AQuitOntoAFullDiskKeepsTheSettingsFilesAndTellsOnce) {
    const test::SmallDisk disk(64);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(disk.Path())); // the scratch home's own comes back with it
    AppPref::InitAppPref();
    App()->PrIsInited = true;
    const QString folder = QFileInfo(SpFolders::AppPrefFile()).absolutePath();
    ASSERT_TRUE(folder.startsWith(disk.Path()));
    AppPref::AppPref_SetPref(QStringLiteral("KavioThemeMng:ThemeName"), QStringLiteral("Mine"));
    ASSERT_TRUE(AppPref::SaveAppPref());
    PrefMng history;
    history.InitWithFolderItem(QDir(folder).filePath(QStringLiteral("ViewerHistory.pref")));
    history.SetPref(QStringLiteral("ViewerHistory"), QStringLiteral("/home/me/Pictures"));
    ASSERT_TRUE(history.SavePref());
    DictionaryFile favourites{FolderItem(QDir(folder).filePath(QStringLiteral("Favorites.pickup")))};
    favourites.Set(QStringLiteral("1"), QStringLiteral("/home/me/Pictures/a.jpg"));
    ASSERT_FALSE(favourites.Save());
    const QStringList names{"Favorites.pickup", "ViewerHistory.pref", "kavio5.pref"};
    ASSERT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
    QList<QByteArray> before;
    for (const QString& name : names) before << test::ReadAll(QDir(folder).filePath(name));

    const QString more(2000, QLatin1Char('x')); // more than the full disk takes
    Record(QStringLiteral("SaveHistorySearch"), [&] {
        history.SetPref(QStringLiteral("More"), more);
        history.SavePref();
    });
    // A pick-up list is written when its folder object goes, at the managers' end.
    Record(QStringLiteral("TerminateFolderViewerMng"), [&] {
        favourites.Set(QStringLiteral("2"), more);
        favourites.Save();
    });
    AppPref::AppPref_SetPref(QStringLiteral("More"), more);
    disk.FillUp();
    const auto prompter = std::make_shared<ScriptedPrompter>();
    const ModMessage::ScopedPrompter scope(prompter);
    for (int i = 0; i < 4; ++i) prompter->AnswerMessage(MessageButton::Action);

    EXPECT_TRUE(App()->RequestQuit());
    EXPECT_EQ(exitCodes, QList<int>{0});
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(test::ReadAll(QDir(folder).filePath(names[i])), before[i]) << names[i].toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), names) << "no temporary file left";
    ASSERT_EQ(prompter->Messages().size(), 1u) << prompter->MessageTexts().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(prompter->Messages()[0].message, MC::Msg_Settings_NotSaved());
    EXPECT_EQ(prompter->Messages()[0].explanation,
              MC::FillMsg(MC::Msg_FileAction_VolumeFull(), QStringLiteral("kavio")) + QChar(13) +
                  MC::FillMsg(MC::Msg_Settings_NotSavedDet(),
                              QStringLiteral("ViewerHistory.pref, kavio5.pref, Favorites.pickup")));
}

TEST_F(ShellTest, BeforeStartUpHasEndedAQuitSavesNothingAndWaitsForNothing) {
    const auto lock = AppQuitLocker::Create();
    EXPECT_FALSE(App()->Event_CancelClose());
    App()->Event_Close();
    EXPECT_TRUE(Ran().isEmpty());
    EXPECT_TRUE(RowsOf({"App", "KavioApp"}).isEmpty());
    // The whole path still ends the event loop.
    EXPECT_TRUE(App()->RequestQuit());
    EXPECT_EQ(exitCodes, QList<int>{0});
}

TEST_F(ShellTest, AMiddlePictureViewerThatRefusesCancelsTheQuitBeforeAnySave) {
    auto viewers = std::make_shared<FakeViewers>();
    viewers->count = 3;
    PictureViewerAccess::SetRegistry(viewers);
    QList<int64_t> asked;
    AppManagers::SetPictureViewerCloser([&](int64_t index) {
        asked << index;
        return index != 1;
    });
    // The store on this test's settings folder (an earlier case's is gone).
    AppPref::InitAppPref();
    App()->PrIsInited = true;
    EXPECT_TRUE(App()->Event_CancelClose());
    EXPECT_EQ(asked, (QList<int64_t>{2, 1}));
    EXPECT_TRUE(Ran().isEmpty());
    EXPECT_EQ(CountOf(QStringLiteral("App|アプリケーションの終了はユーザーによってキャンセルされました")), 1);
    // The quit path keeps the program running.
    EXPECT_FALSE(App()->RequestQuit());
    EXPECT_TRUE(exitCodes.isEmpty());
    // All closing: every viewer asked, last opened first, then the saves.
    asked.clear();
    AppManagers::SetPictureViewerCloser([&](int64_t index) {
        asked << index;
        return true;
    });
    EXPECT_TRUE(App()->RequestQuit());
    EXPECT_EQ(asked, (QList<int64_t>{2, 1, 0}));
    EXPECT_EQ(Ran().first(), "SaveSystemRepoert");
    EXPECT_EQ(exitCodes, QList<int>{0});
}

// The quit-lock wait on a clock that the wait's own passes move on.
struct SteppedClock {
    double now = 1e9;
    std::function<void(double ms)> onStep;
};

TEST_F(ShellTest, TheQuitLockWaitEndsWhenTheLastLockGoesOrGivesUpAfter8000Ms) {
    App()->PrIsInited = true;
    auto clock = std::make_shared<SteppedClock>();
    const double start = clock->now;
    App()->SetClock([clock] { return clock->now; });
    App()->SetWaitStep([clock](int ms) {
        clock->now += ms * 1000.0;
        if (clock->onStep) clock->onStep((clock->now - 1e9) / 1000.0);
    });
    const QString waiting = QStringLiteral("KavioApp|終了を妨げている処理の完了を待っています...");
    const QString forced = QStringLiteral("KavioApp|終了を妨げている処理が完了しないため、強制的に終了します");
    const QString done = QStringLiteral("KavioApp|終了手続きを完了しました");

    // No lock: no waiting line; the closing lines at once.
    App()->Event_Close();
    EXPECT_EQ(Ran(), (QStringList{"TerminateKavioQuickLookMng", "TerminateFolderViewerMng", "ThumbnailService.Stop"}));
    EXPECT_EQ(CountOf(waiting), 0);
    EXPECT_EQ(CountOf(done), 1);
    EXPECT_EQ(clock->now, start);

    // A lock released after 3 s.
    ClearLog();
    std::shared_ptr<AppQuitLocker> lock = AppQuitLocker::Create();
    clock->onStep = [&](double elapsedMs) {
        if (elapsedMs >= 3000) lock.reset();
    };
    App()->Event_Close();
    EXPECT_EQ(CountOf(waiting), 1);
    EXPECT_EQ(CountOf(forced), 0);
    EXPECT_DOUBLE_EQ((clock->now - start) / 1000, 3000);

    // A lock held for good: a little more than 8000 ms, then the forced line
    // before the closing lines.
    ClearLog();
    clock->now = start;
    clock->onStep = nullptr;
    lock = AppQuitLocker::Create();
    App()->Event_Close();
    const double waited = (clock->now - start) / 1000;
    EXPECT_GT(waited, 8000);
    EXPECT_LE(waited, 8010);
    const QStringList rows = RowsOf({"KavioApp"});
    ASSERT_GE(rows.indexOf(forced), 0);
    EXPECT_LT(rows.indexOf(forced), rows.indexOf(done));
    lock.reset();
}

TEST_F(ShellTest, TheQuitLockWaitLetsAWorkerHandWorkToTheMainThread) {
    // A worker holding a quit lock needs the main thread once more before
    // it lets go: the wait must keep the main thread's queue going.
    App()->PrIsInited = true;
    std::atomic<bool> locked{false}, handedOver{false};
    std::thread worker([&] {
        const auto lock = AppQuitLocker::Create();
        locked = true;
        const std::optional<int> answer = MainThreadCallbackExecutor::Call<int>([] { return 42; });
        handedOver = answer && *answer == 42;
    });
    while (!locked) std::this_thread::yield();
    App()->Event_Close();
    worker.join();
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(CountOf(QStringLiteral("KavioApp|終了を妨げている処理が完了しないため、強制的に終了します")), 0);
    EXPECT_EQ(AppQuitLocker::Count(), 0);
}

// A quit that comes while a script waits in its box (SIGTERM, the session's
// end; also when a picture viewer asks about its changes first and is told
// "Don't Save"): the box returns, the script ends there instead of showing
// the next box, the settings are saved and the event loop is told to exit; a
// script started later ends at once.
TEST_F(ShellTest, AQuitEndsAScriptWaitingInItsBoxAndTheScriptsStartedAfterIt) {
    for (const bool viewerAsks : {false, true}) {
        SCOPED_TRACE(viewerAsks ? "a viewer asks, Don't Save" : "no viewer");
        App()->ResetForTesting();
        App()->SetExit([this](int code) { exitCodes << code; });
        exitCodes.clear();
        ClearLog();
        AppPref::InitAppPref();
        App()->PrIsInited = true;
        auto viewers = std::make_shared<FakeViewers>();
        viewers->count = viewerAsks ? 1 : 0;
        PictureViewerAccess::SetRegistry(viewers);
        auto prompter = std::make_shared<ScriptedPrompter>();
        const ModMessage::ScopedPrompter scope(prompter);
        AppManagers::SetPictureViewerCloser([&](int64_t) {
            MessageRequest save;
            save.message = QStringLiteral("Save the changes?");
            save.action = QStringLiteral("Save");
            save.cancel = QStringLiteral("Cancel");
            save.alternate = QStringLiteral("Don't Save");
            return ModMessage::Msg_ShowRequest(save) == MessageButton::Alternate;
        });
        prompter->AnswerMessage([](const MessageRequest&) {
            EXPECT_TRUE(App()->RequestQuit());
            return MessageButton::Cancel; // the box closed by the quit
        });
        if (viewerAsks) prompter->AnswerMessage(MessageButton::Alternate);
        // Bounded, so that a script the quit does not stop ends by itself.
        script::ScriptLimits bounded;
        bounded.steps = 10000;
        KavioZBScript boxes;
        boxes.SetLimits(bounded);
        boxes.SetSource(QStringLiteral("While True\rKS_MsgBox(\"x\")\rWend"));
        boxes.Run();
        const size_t shown = viewerAsks ? 2u : 1u;
        EXPECT_EQ(prompter->Messages().size(), shown);
        EXPECT_TRUE(boxes.Stopped());
        EXPECT_EQ(exitCodes, QList<int>{0});
        EXPECT_TRUE(Ran().contains(QStringLiteral("SaveAppPref")));

        KavioZBScript later;
        later.SetSource(QStringLiteral("Dim i As Integer\rFor i = 1 To 100000000\rNext"));
        later.Run();
        EXPECT_TRUE(later.Stopped());
        EXPECT_EQ(prompter->Messages().size(), shown);
    }
}

// Ctrl+Q pressed in a script's real box, which the menus' shortcuts do not
// reach (the box is modal), or in a window while an endless loop runs: the
// script ends and the program quits with its settings saved.
TEST_F(ShellTest, CtrlQEndsARunningScriptAndQuitsAlsoFromItsBox) {
    const ModMessage::ScopedPrompter real(nullptr);
    Menus::ResetForTesting();
    Menu menu;
    Menus::SetMenuBar(&menu);
    App()->_ApplicationAddMenuHandlers();
    AppPref::InitAppPref();
    App()->PrIsInited = true;
    // The program's exit ends the event loops, the box's among them.
    App()->SetExit([this](int code) {
        exitCodes << code;
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) box->done(0);
    });
    script::ScriptLimits bounded;
    bounded.steps = 10000;
    KavioZBScript boxes;
    boxes.SetLimits(bounded);
    boxes.SetSource(QStringLiteral("While True\rKS_MsgBox(\"x\")\rWend"));
    // Ctrl+Q to the first box; a box still up a second later (the key did
    // nothing), or a next one, is closed with the script stopped, so that the
    // case ends.
    int boxesSeen = 0;
    int waited = 0;
    QPointer<QMessageBox> pressed;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        if (box != pressed) {
            ++boxesSeen;
            if (!pressed) {
                pressed = box;
                QTest::keyClick(box, Qt::Key_Q, Qt::ControlModifier);
                return;
            }
        } else if (++waited < 200) {
            return;
        }
        boxes.RequestInterrupt();
        box->done(0);
    });
    driver.start(5);
    boxes.Run();
    driver.stop();
    EXPECT_EQ(boxesSeen, 1);
    EXPECT_TRUE(boxes.Stopped());
    EXPECT_EQ(exitCodes, QList<int>{0});
    EXPECT_TRUE(Ran().contains(QStringLiteral("SaveAppPref")));

    // An endless loop, the key pressed in a window while it runs.
    App()->ResetForTesting();
    App()->SetExit([this](int code) { exitCodes << code; });
    exitCodes.clear();
    ClearLog();
    App()->PrIsInited = true;
    QWidget window;
    window.show();
    bounded.steps = 100000000;
    KavioZBScript loop;
    loop.SetLimits(bounded);
    loop.SetTimeBudget(std::chrono::milliseconds(0));
    loop.SetSource(QStringLiteral("While True\rWend"));
    QTimer::singleShot(20, [&] { QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier); });
    loop.Run();
    EXPECT_TRUE(loop.Stopped());
    EXPECT_EQ(exitCodes, QList<int>{0});
    EXPECT_TRUE(Ran().contains(QStringLiteral("SaveAppPref")));
    Menus::ResetForTesting();
}

} // namespace
} // namespace kavio
