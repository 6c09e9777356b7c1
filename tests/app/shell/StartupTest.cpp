/*
 * Runs the application's start-up, InitKavio, again and again with its surroundings replaced, and
 * checks what comes of it. The steps are registered by name in AppManagers, so a test can put a
 * recorder, a throwing function or nothing in a step's place; the splash and the modifier keys are
 * swapped in the same way. Results are read back from log rows, from the recorded step names and
 * from the preferences. Whatever a test replaces has to be in place before InitKavio is called,
 * and preferences meant to be found at start are first written to the preference file by
 * StorePrefs.
 */
#include "ShellFixture.h"

#include "core/archive/DictionaryServices.h"
#include "core/input/KeyState.h"
#include "reports/WinAboutKavio.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include "runtime/menus/Menus.h"
#include "runtime/RuntimeException.h"

namespace kavio {
namespace {

using test::ShellTest;

// The splash as recorded calls.
class RecordingSplash : public AppManagers::Splash {
public:
    // The call is noted before the throw, so a splash that raises still leaves its "show" entry to
    // compare.
    void ShowWithVerInfo(int64_t lastVersion) override {
        calls << QStringLiteral("show %1").arg(lastVersion);
        if (raise) throw RuntimeException(QStringLiteral("no splash"));
    }
    void AppInited() override { calls << QStringLiteral("inited"); }
    QStringList calls;
    bool raise = false;
};

// Stores the last-run version and, unless negative, the folder model's
// "LoadPreviewWithGCDMinSize", in the scratch preference file.
void StorePrefs(int64_t lastVersion, int64_t minSize) {
    AppPref::InitAppPref();
    AppPref::AppPref_SetPref(QString::fromLatin1(AppPref::Keys::LastOpenVer), QString::number(lastVersion));
    if (minSize >= 0) {
        const DictionaryRef dict = Dictionary::Create();
        dict->SetValue(QString::fromLatin1(AppPref::Keys::KavioFolder), true);
        dict->SetValue(QStringLiteral("LoadPreviewWithGCDMinSize"), Variant(minSize));
        AppPref::AppPref_SetDict(QString::fromLatin1(AppPref::Keys::KavioFolder), dict);
    }
    // A failed save ends this helper only; the calling test is marked failed but runs on.
    ASSERT_TRUE(AppPref::PM()->SavePref());
}

// Gives -1 both when the folder dictionary is missing and when it lacks the key, so a caller can
// tell "nothing stored" from a size.
int64_t StoredMinSize() {
    const DictionaryRef dict = AppPref::AppPref_GetDict(QString::fromLatin1(AppPref::Keys::KavioFolder));
    return dict ? DictionaryServices::GetValue(dict, QStringLiteral("LoadPreviewWithGCDMinSize"), Variant(int64_t(-1)))
                      .IntegerValue()
                : -1;
}

TEST_F(ShellTest, StartUpRunsEveryStepInOrderWithItsLogLinesAndEndsInitialised) {
    // Start-up looks at the modifier keys, so a scripted state keeps the real keyboard out of the
    // result.
    auto keys = std::make_shared<ScriptedKeyState>();
    App()->SetKeyState(keys);
    App()->InitKavio();
    EXPECT_TRUE(App()->PrIsInited);
    // Log lines and recorded steps are compared as one interleaved list. A step added to start-up,
    // or moved across a log line, has to be entered here at its exact place.
    const QStringList expected{
        "KavioApp|起動処理を開始します",
        "KavioApp|初期化：鈴舟基本サービス",
        "ran|AppQuitLocker.Init",
        "ran|InitAppPref",
        "ran|InitKavioGCDMng",
        "ran|InitKavioFolderMng",
        "ran|InitLabelMenu",
        "KavioApp|初期化：鈴舟サブシステム",
        "ran|InitKavioThemeMng",
        "ran|InitFileInfoMng",
        "ran|InitFInfoViewer",
        "ran|InitPicEditMng",
        "ran|InitRenamerMng",
        "KavioApp|初期化：鈴舟ビューア",
        "ran|InitFolderViewerMng",
        "ran|InitKavioPickupMng",
        "ran|InitPictureViewerSettings",
        "KavioApp|初期化：鈴舟アプリケーション",
        "ran|InitSystemReport",
        "ran|InitVerCheckMng",
        "KavioApp|初期化処理を完了しました",
    };
    EXPECT_EQ(RowsOf({"KavioApp", "ran"}), expected);
}

TEST_F(ShellTest, ARaisingStepIsLoggedOnceUnderItsGuardAndTheRestRun) {
    App()->SetKeyState(std::make_shared<ScriptedKeyState>());
    // This takes the place of the recorder, so the step leaves no "ran" row even though it is
    // called.
    AppManagers::Set(QStringLiteral("InitFileInfoMng"),
                     [] { throw RuntimeException(QStringLiteral("template unreadable")); });
    // A step of a part not in this build is skipped and said so.
    AppManagers::Set(QStringLiteral("InitRenamerMng"), nullptr);
    App()->InitKavio();
    EXPECT_TRUE(App()->PrIsInited);
    const QStringList errors = RowsOf({"App.InitKavio:InitFileInfoMng"});
    // Stops the test here on a wrong count, since front() below needs an entry.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains(QStringLiteral("template unreadable"))) << errors.front().toStdString();
    EXPECT_EQ(CountOf(QStringLiteral("KavioApp|InitRenamerMng: not part of this build, skipped")), 1);
    const QStringList ran = Ran();
    EXPECT_FALSE(ran.contains("InitFileInfoMng"));
    // The tail starts right after the raising step. InitRenamerMng, which would stand between
    // InitPicEditMng and InitFolderViewerMng, is missing because it was set to null.
    EXPECT_EQ(ran.mid(ran.indexOf("InitFInfoViewer")),
              (QStringList{"InitFInfoViewer", "InitPicEditMng", "InitFolderViewerMng", "InitKavioPickupMng",
                           "InitPictureViewerSettings", "InitSystemReport", "InitVerCheckMng"}));
}

TEST_F(ShellTest, AnExceptionOfAnUnguardedStepStopsStartUpButStillMarksItInitialised) {
    App()->SetKeyState(std::make_shared<ScriptedKeyState>());
    auto splash = std::make_shared<RecordingSplash>();
    splash->raise = true;
    AppManagers::SetSplash(splash);
    // The splash has no guard of its own, so its exception travels out of InitKavio to the caller.
    EXPECT_THROW(App()->InitKavio(), RuntimeException);
    EXPECT_TRUE(App()->PrIsInited);
    // No manager ran after the splash; the splash still left its waiting state.
    EXPECT_EQ(Ran(), (QStringList{"AppQuitLocker.Init", "InitAppPref"}));
    // With no stored version the splash gets 0. The "inited" entry shows that AppInited is called
    // even while the exception leaves start-up.
    EXPECT_EQ(splash->calls, (QStringList{"show 0", "inited"}));
}

TEST_F(ShellTest, TheSplashShowsOnlyAfterAnOlderVersion) {
    App()->SetKeyState(std::make_shared<ScriptedKeyState>());
    struct Case {
        int64_t lastVersion; // -1: no preference file
        QStringList calls;
    };
    // Versions are whole numbers, 475 for 4.7.5. No file counts as version 0 and shows the splash,
    // as 475 does; 506 and the higher 600 do not.
    const Case cases[] = {
        {-1, {"show 0", "inited"}},
        {475, {"show 475", "inited"}},
        {506, {}},
        {600, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastVersion);
        // Without this the file written for one case would still be there for the next.
        QFile::remove(SpFolders::AppPrefFile());
        if (c.lastVersion >= 0) StorePrefs(c.lastVersion, -1);
        auto splash = std::make_shared<RecordingSplash>();
        AppManagers::SetSplash(splash);
        App()->InitKavio();
        EXPECT_EQ(splash->calls, c.calls);
    }
}

TEST_F(ShellTest, TheProgramsSplashAndAboutCommandAreTheAboutBox) {
    App()->SetKeyState(std::make_shared<ScriptedKeyState>());
    AppManagers::InstallDefaults();
    // The recorders go over the defaults just installed, so the managers named here are only noted
    // while the splash stays the program's own. InitAppPref then gets its real work back, because
    // the stored 475 has to be read.
    for (const QString& name : test::ManagerNames()) Record(name);
    Record(QStringLiteral("InitAppPref"), [] { AppPref::InitAppPref(); });
    StorePrefs(475, -1);
    // The about box waits while the managers start.
    bool waitingDuringStartUp = false;
    // This step comes after the splash in start-up, so the about box can be looked at in its
    // waiting state from here.
    Record(QStringLiteral("InitFolderViewerMng"), [&] {
        const WinAboutKavio* about = WinAboutKavio::Live();
        waitingDuringStartUp = about && about->isVisible() && about->STWait()->isVisible();
    });
    App()->InitKavio();
    EXPECT_TRUE(waitingDuringStartUp);
    WinAboutKavio* about = WinAboutKavio::Live();
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(about->PBClose()->isVisible());
    EXPECT_EQ(about->STVerInfo()->text(), QStringLiteral("Thank you for updating!\n4.7.5 → 5.0.6"));
    // Closed first, so that the visible box found below is the menu command's doing.
    about->_FileClose_Action();

    // Help > About Kavio...
    App()->_ApplicationAddMenuHandlers();
    ASSERT_TRUE(Menus::ApplicationHandlers().Run(QStringLiteral("AppleAbout"), 0).has_value());
    ASSERT_TRUE(WinAboutKavio::Live());
    EXPECT_TRUE(WinAboutKavio::Live()->isVisible());
    EXPECT_FALSE(WinAboutKavio::Live()->STWait()->isVisible());
    delete WinAboutKavio::Live();
}

TEST_F(ShellTest, APreviewPoolBoundAbove128KiBIsCappedAfterARunOf475Only) {
    App()->SetKeyState(std::make_shared<ScriptedKeyState>());
    struct Case {
        int64_t lastVersion, stored, after;
        bool logged;
    };
    // The bound is 128 * 1024 = 131072. A stored 200000 is cut to it after version 475 and after
    // version 0, but kept after 476; a value exactly at the bound is neither changed nor logged.
    const Case cases[] = {
        {475, 200000, 131072, true},
        {476, 200000, 200000, false},
        {475, 131072, 131072, false},
        {0, 200000, 131072, true},
    };
    // The folder model reads its settings after the migration (the recorder
    // stays installed for the last start below, so what it writes outlives
    // the loop).
    int64_t seenByFolderModel = -2;
    AppManagers::Set(QStringLiteral("InitKavioFolderMng"), [&] { seenByFolderModel = StoredMinSize(); });
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("last %1, stored %2").arg(c.lastVersion).arg(c.stored).toStdString());
        // The log rows are counted per case, so those of the case before must go.
        ClearLog();
        StorePrefs(c.lastVersion, c.stored);
        // Differs from the -1 of StoredMinSize, so a step that never ran is not mistaken for a
        // missing setting.
        seenByFolderModel = -2;
        App()->InitKavio();
        EXPECT_EQ(seenByFolderModel, c.after);
        EXPECT_EQ(CountOf(QStringLiteral("App.OnVersionUp|Update LoadPreviewWithGCDMinSize 200000 to 131072")),
                  c.logged ? 1 : 0);
    }
    // No folder-model settings at all: nothing is made up.
    QFile::remove(SpFolders::AppPrefFile());
    App()->InitKavio();
    EXPECT_EQ(StoredMinSize(), -1);
}

TEST_F(ShellTest, OptionHeldAtLaunchOrTheDebugOptionSwitchesTheDeveloperLogOn) {
    auto keys = std::make_shared<ScriptedKeyState>();
    App()->SetKeyState(keys);
    struct Case {
        bool alt, debugOption, on;
    };
    for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
        // The switch is static and start-up turns it on, so without this the second case would
        // leave it on for the third.
        LogMng::SetLogMng_ShouldShowLog(false);
        keys->SetModifiers(c.alt ? Qt::AltModifier : Qt::NoModifier);
        KavioApplication::StartOptions options;
        options.debugLog = c.debugOption;
        App()->SetStartOptions(options);
        App()->InitKavio();
        EXPECT_EQ(LogMng::LogMng_ShouldShowLog(), c.on) << c.alt << c.debugOption;
    }
    // Leaves the static switch on whatever the last case did to it.
    LogMng::SetLogMng_ShouldShowLog(true);
}

} // namespace
} // namespace kavio
