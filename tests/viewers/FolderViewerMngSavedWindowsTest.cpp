// The folder windows saved at quit and restored at the next start, the
// default window state, and the end of the registry.
#include "ViewerFakes.h"

#include "core/archive/DictionaryServices.h"
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "support/DevLogCapture.h"
#include "support/SyslogCapture.h"

namespace kavio {
namespace {

using namespace viewer_test;
namespace FolderViewerMngSavedWindowsTestFVM = FolderViewerMng;

// Checks what the registry of folder windows writes when it saves and what it makes of the stored
// list at the next start. A test puts window states into the preferences or opens windows itself,
// runs InitFolderViewerMng, and then looks at made, which holds the fake windows in the order they
// were created. The preferences, the registry and the static default states are shared, so a list
// must be stored before the start that is to read it. Restart joins both halves by saving,
// emptying the registry and starting again.
class SavedWindowsTest : public ViewerMngFixture {
protected:
    static DictionaryRef Saved() { return AppPref::AppPref_GetDict(Key(AppPref::Keys::SavedViewers)); }
    static void StoreSaved(const DictionaryRef& d) { AppPref::AppPref_SetDict(Key(AppPref::Keys::SavedViewers), d); }
    // The archive text of a window state whose current tab shows the folder.
    QByteArray WindowOn(const QString& rel, int64_t sidebarWidth) {
        ViewerWindowStatus w;
        w.SidebarWidth = sidebarWidth;
        w.GetStatus()->Folder = KavioFolderMng::NewKavioFolderForMainView(MakeFolder(rel, {"a.jpg"}));
        return DictionaryServices::Dictionary_Description(w.ArchiveAsDict(true));
    }
    // Quits and starts again: the preferences written and read back, the
    // registry emptied.
    void Restart() {
        // Saving has to come before TerminateFolderViewerMng, which empties the registry and drops
        // the default state; the other way round there would be no window left to write.
        FolderViewerMngSavedWindowsTestFVM::SaveFolderViewerMng();
        FolderViewerMngSavedWindowsTestFVM::TerminateFolderViewerMng();
        ASSERT_TRUE(AppPref::SaveAppPref());
        AppPref::InitAppPref();
        // The defaults are static and would outlive the simulated quit. With them reset, a value
        // seen after the start can only have come from the stored preferences.
        ViewerWindowStatus::ResetDefaults();
        ViewerStatus::ResetDefaults();
        // Indexes into made count from the new start, so made[0] is the first window restored and
        // not one from before the quit.
        made.clear();
        FolderViewerMngSavedWindowsTestFVM::InitFolderViewerMng();
    }
};

TEST_F(SavedWindowsTest, KeysZeroAndTwoRestoreTwoWindows) {
    const DictionaryRef saved = Dictionary::Create();
    saved->SetValue(0, Variant::FromBytes(WindowOn("A", 300)));
    // Key 1 is left out on purpose: a gap neither ends the restore nor leaves a hole. The entry
    // under key 2 becomes the second window, at registry index 1.
    saved->SetValue(2, Variant::FromBytes(WindowOn("B", 310)));
    StoreSaved(saved);
    FolderViewerMngSavedWindowsTestFVM::InitFolderViewerMng();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->FolderPath(), Home() + "/A");
    EXPECT_EQ(made[0]->Status()->SidebarWidth, 300);
    EXPECT_EQ(made[1]->FolderPath(), Home() + "/B");
    EXPECT_EQ(FolderViewerMngSavedWindowsTestFVM::ViewerMng_GetViewerAtIndex(1), made[1]);
}

// Paced, start-up returns before any window is made and each saved window
// comes back in a piece of work of its own, in the saved order; what waits
// for them runs after the last; a save meanwhile keeps the windows not back
// yet, after the open ones.
TEST_F(SavedWindowsTest, PacedEachWindowComesBackInATurnOfItsOwn) {
    const DictionaryRef saved = Dictionary::Create();
    saved->SetValue(0, Variant::FromBytes(WindowOn("A", 300)));
    saved->SetValue(1, Variant::FromBytes(WindowOn("B", 310)));
    saved->SetValue(2, Variant::FromBytes(WindowOn("C", 320)));
    StoreSaved(saved);
    std::vector<std::function<void()>> turns;
    // The pacer only collects the work, so the test decides when each turn runs. It has to be set
    // before InitFolderViewerMng, which hands over the first piece.
    FolderViewerMngSavedWindowsTestFVM::SetRestorePacer([&turns](std::function<void()> work) {
        turns.push_back(std::move(work));
    });
    FolderViewerMngSavedWindowsTestFVM::InitFolderViewerMng();
    EXPECT_TRUE(made.empty()) << "no window made within start-up's own turn";
    int waited = 0;
    FolderViewerMngSavedWindowsTestFVM::WhenSavedViewersRestored([&] { ++waited; });

    // One piece is queued, not three: each turn queues its successor when it runs. The waiting
    // callback has not added a turn of its own either.
    ASSERT_EQ(turns.size(), 1u);
    // The work is moved out and erased before it runs, because running it pushes the next piece
    // onto the same vector, which could move or reallocate the function being executed.
    auto next = std::move(turns.front());
    turns.erase(turns.begin());
    next();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->FolderPath(), Home() + "/A");
    EXPECT_EQ(waited, 0);

    // A quit now saves the window shown and the two still to come.
    FolderViewerMngSavedWindowsTestFVM::SaveFolderViewerMng();
    const DictionaryRef kept = Saved();
    ASSERT_TRUE(kept);
    // One open window under key 0 plus the two still waiting under keys 1 and 2 gives 3.
    ASSERT_EQ(kept->Count(), 3);
    // Windows not back yet are kept with exactly the bytes that were stored. Entry 0 is not
    // compared this way, as it comes from the open window.
    EXPECT_EQ(kept->ValueAt(1).ToBytes(), saved->ValueAt(1).ToBytes());
    EXPECT_EQ(kept->ValueAt(2).ToBytes(), saved->ValueAt(2).ToBytes());

    for (int turn = 0; turn < 2; ++turn) {
        ASSERT_EQ(turns.size(), 1u);
        next = std::move(turns.front());
        turns.erase(turns.begin());
        const size_t before = made.size();
        next();
        EXPECT_EQ(made.size(), before + 1) << "one window per turn";
    }
    // What waits for the windows has a turn of its own after the last.
    EXPECT_EQ(waited, 0);
    // The fourth turn in all: three made the windows A, B and C, and this one runs the callback.
    // It queues nothing further.
    ASSERT_EQ(turns.size(), 1u);
    next = std::move(turns.front());
    turns.erase(turns.begin());
    next();
    EXPECT_TRUE(turns.empty());
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[1]->FolderPath(), Home() + "/B");
    EXPECT_EQ(made[2]->FolderPath(), Home() + "/C");
    EXPECT_EQ(made[2]->Status()->SidebarWidth, 320);
    EXPECT_EQ(waited, 1) << "in a turn after the last window's";
    FolderViewerMngSavedWindowsTestFVM::WhenSavedViewersRestored([&] { ++waited; });
    EXPECT_EQ(waited, 2) << "at once once all are back";
}

// Paced with nothing saved: the home folder's window opens at once, and so
// does what waits.
TEST_F(SavedWindowsTest, PacedWithNoneSavedOpensHomeAtOnce) {
    StoreSaved(Dictionary::Create());
    // An empty list leaves nothing to spread over turns, so the fallback to the home folder must
    // not go through the pacer at all; a single call fails the test.
    FolderViewerMngSavedWindowsTestFVM::SetRestorePacer([](std::function<void()>) { FAIL() << "nothing to pace"; });
    FolderViewerMngSavedWindowsTestFVM::InitFolderViewerMng();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->FolderPath(), Home());
    bool ran = false;
    FolderViewerMngSavedWindowsTestFVM::WhenSavedViewersRestored([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST_F(SavedWindowsTest, AnEntryThatIsNoTextOpensTheDefaultStateOnHome) {
    const DictionaryRef saved = Dictionary::Create();
    // A number where archive text belongs. The entry still yields a window instead of being
    // skipped, so two entries give two windows.
    saved->SetValue(0, 12345);
    saved->SetValue(1, Variant::FromBytes("damaged"));
    StoreSaved(saved);
    FolderViewerMngSavedWindowsTestFVM::InitFolderViewerMng();
    ASSERT_EQ(made.size(), 2u);
    // Exactly one restore took place, and it was given a null dictionary, which stands for the
    // default state.
    EXPECT_EQ(made[0]->restored, std::vector<DictionaryRef>{nullptr});
    EXPECT_EQ(made[0]->FolderPath(), Home());
    EXPECT_EQ(made[0]->Status()->SidebarWidth, ViewerWindowStatus::DefaultSidebarWidth());
    EXPECT_EQ(made[1]->FolderPath(), Home()) << "text that is no archive: the same";
}

TEST_F(SavedWindowsTest, StartUpAlwaysLeavesOneWindow) {
    struct Case {
        const char* label;
        std::function<void()> store;
        bool failing = false;
    };
    const std::vector<Case> cases = {
        {"nothing stored", [] {}},
        {"an empty list", [] { StoreSaved(Dictionary::Create()); }},
        {"every entry failing",
         [this] {
             const DictionaryRef saved = Dictionary::Create();
             saved->SetValue(0, Variant::FromBytes(WindowOn("A", 300)));
             saved->SetValue(1, Variant::FromBytes(WindowOn("B", 300)));
             StoreSaved(saved);
         },
         true},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so the registry, the stored list and made are cleared by
        // hand; otherwise "nothing stored" would depend on the case order.
        FolderViewerMngSavedWindowsTestFVM::ResetForTesting();
        AppPref::AppPref_SetDict(Key(AppPref::Keys::SavedViewers), nullptr);
        made.clear();
        c.store();
        // Set before the start, since the fakes are created during it. In the failing case each
        // fake refuses to restore, but the last window is opened on a folder instead and so still
        // succeeds.
        configure = [&c](FakeViewer& v) { v.refuseRestore = c.failing; };
        test::SyslogCapture syslog;
        FolderViewerMngSavedWindowsTestFVM::InitFolderViewerMng();
        EXPECT_EQ(FolderViewerMngSavedWindowsTestFVM::ViewerMng_CountViewer(), 1) << c.label;
        ASSERT_FALSE(made.empty()) << c.label;
        // The last window made is the fallback. In the failing case the two refused windows come
        // before it, yet the registry counts only 1.
        EXPECT_EQ(made.back()->opened.size(), 1u) << c.label << ": opened on the home folder";
        EXPECT_EQ(made.back()->FolderPath(), Home()) << c.label;
        if (c.failing) {
            // A window that could not be restored is closed once, and each failure leaves its own
            // line in the system log, hence 2 below.
            EXPECT_EQ(made[0]->closeCalls, 1);
            EXPECT_EQ(made[1]->closeCalls, 1);
            EXPECT_EQ(syslog.CountOf(QStringLiteral("sender=ViewerMng(Folder),msg=保存された一覧ビューアの復元に失敗しました")), 2);
        }
    }
}

TEST_F(SavedWindowsTest, WindowsSurviveAQuitAndTheNextStart) {
    FolderViewerMngSavedWindowsTestFVM::InitFolderViewerMng(); // one window on home
    FolderViewerMngSavedWindowsTestFVM::OpenNewFolderViewer(MakeFolder("Photos", {"a.jpg"}));
    made[1]->Status()->SidebarWidth = 333;
    // The capture must exist before Restart, which writes the message while saving.
    test::DevLogCapture log;
    Restart();
    EXPECT_TRUE(log.WaitFor(QStringLiteral("ViewerMng|ビューア状態を保存しました")));
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->FolderPath(), Home());
    EXPECT_EQ(made[1]->FolderPath(), Home() + "/Photos");
    EXPECT_EQ(made[1]->Status()->SidebarWidth, 333);
    const DictionaryRef saved = Saved();
    ASSERT_TRUE(saved);
    // The keys must come back from the written preferences as integers, not as text, numbered from
    // 0 in window order.
    EXPECT_EQ(saved->Key(0).VarType(), Variant::TypeInteger);
    EXPECT_EQ(saved->Key(1).IntegerValue(), 1);
}

TEST_F(SavedWindowsTest, SavingOffKeepsTheOldList) {
    FolderViewerMngSavedWindowsTestFVM::InitFolderViewerMng();
    FolderViewerMngSavedWindowsTestFVM::OpenNewFolderViewer(MakeFolder("Photos"));
    Restart(); // saving on: two windows stored
    ASSERT_EQ(made.size(), 2u);
    FolderViewerMngSavedWindowsTestFVM::SetShouldSaveViewerStates(false);
    // With saving on, this would shrink the list to one entry. Two windows after the restart show
    // that the old list was left alone.
    made[1]->Close();
    Restart();
    EXPECT_EQ(made.size(), 2u) << "the list of the last quit with saving on";

    // Saving on with no window open: an empty list, and one window on home.
    FolderViewerMngSavedWindowsTestFVM::SetShouldSaveViewerStates(true);
    for (const FakeViewerRef& v : made) v->Close();
    Restart();
    // Saving without windows stores an empty list and not a missing one; the start then falls back
    // to one window on home.
    ASSERT_TRUE(Saved());
    EXPECT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->FolderPath(), Home());
}

TEST_F(SavedWindowsTest, StoredDefaultsAreAppliedAtTheNextStart) {
    FolderViewerMngSavedWindowsTestFVM::InitFolderViewerMng();
    // Null is accepted and means that there is no default state.
    FolderViewerMngSavedWindowsTestFVM::ViewerMng_SetDefaultViewerStates(nullptr);
    EXPECT_EQ(FolderViewerMngSavedWindowsTestFVM::DefaultViewerStates(), nullptr);
    made[0]->Status()->SidebarWidth = 321;
    made[0]->Status()->ToolbarVisible = false;
    made[0]->Status()->GetStatus()->IconSize = 140;
    // Takes the state of this window, including the icon size held by its current tab, as the
    // default for later windows.
    FolderViewerMngSavedWindowsTestFVM::ViewerMng_SetDefaultViewerStates(made[0]);
    ASSERT_TRUE(FolderViewerMngSavedWindowsTestFVM::DefaultViewerStates());
    test::DevLogCapture log;
    Restart();
    EXPECT_EQ(ViewerWindowStatus::DefaultSidebarWidth(), 321);
    EXPECT_FALSE(ViewerWindowStatus::DefaultToolbarVisible());
    EXPECT_EQ(ViewerStatus::DefaultIconSize(), 140);
    EXPECT_TRUE(log.WaitFor(QStringLiteral("ViewerMng|標準のビューア状態を読み込みました")));

    // A stored default without entries is not applied but written back.
    FolderViewerMngSavedWindowsTestFVM::ResetForTesting();
    AppPref::AppPref_SetDict(Key(AppPref::Keys::DefaultViewerStates), Dictionary::Create());
    ViewerWindowStatus::ResetDefaults();
    FolderViewerMngSavedWindowsTestFVM::InitFolderViewerMng();
    // The built-in width, not the 321 stored earlier: an empty default changes nothing, but it is
    // still held and saved again with 0 entries.
    EXPECT_EQ(ViewerWindowStatus::DefaultSidebarWidth(), 240);
    ASSERT_TRUE(FolderViewerMngSavedWindowsTestFVM::DefaultViewerStates());
    FolderViewerMngSavedWindowsTestFVM::SaveFolderViewerMng();
    const DictionaryRef back = AppPref::AppPref_GetDict(Key(AppPref::Keys::DefaultViewerStates));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Count(), 0);
}

TEST_F(SavedWindowsTest, AFailingSaveAsksTheUserAndReleasesTheLock) {
    FolderViewerMngSavedWindowsTestFVM::InitFolderViewerMng();
    // Makes archiving this window throw, so the save fails at the window states, after the
    // settings have already been stored.
    made[0]->throwOnArchive = true;
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope(prompter);
    prompter->AnswerMessage(MessageButton::Cancel); // continue
    test::SyslogCapture syslog;
    FolderViewerMngSavedWindowsTestFVM::SaveFolderViewerMng();
    EXPECT_TRUE(syslog.Contains(QStringLiteral("[err] msg=ViewerMng_ERROR@Terminate")));
    EXPECT_EQ(prompter->Messages().size(), 1u);
    EXPECT_TRUE(AppPref::AppPref_GetDict(Key(AppPref::Keys::FolderViewerMng))) << "stored before the failure";
    // The count is taken from a second thread because a recursive lock would let this thread in
    // even while still held. A lock left behind shows up as a hang in join.
    std::thread other([] { FolderViewerMngSavedWindowsTestFVM::ViewerMng_CountViewer(); });
    other.join(); // the lock is free again
}

TEST_F(SavedWindowsTest, TheEndEmptiesTheRegistryWithoutClosing) {
    FolderViewerMngSavedWindowsTestFVM::InitFolderViewerMng();
    FolderViewerMngSavedWindowsTestFVM::ViewerMng_SetDefaultViewerStates(made[0]);
    // Creates the toolbar store, so that there is one for TerminateFolderViewerMng to drop. The
    // same call after the end must create a second one, which makes storesMade 2.
    FolderViewerMngSavedWindowsTestFVM::ToolBarDB();
    FolderViewerMngSavedWindowsTestFVM::TerminateFolderViewerMng();
    EXPECT_EQ(FolderViewerMngSavedWindowsTestFVM::ViewerMng_CountViewer(), 0);
    EXPECT_EQ(made[0]->closeCalls, 0);
    EXPECT_EQ(FolderViewerMngSavedWindowsTestFVM::DefaultViewerStates(), nullptr);
    FolderViewerMngSavedWindowsTestFVM::ToolBarDB();
    EXPECT_EQ(storesMade, 2) << "the store was dropped";
    EXPECT_EQ(FolderViewerMngSavedWindowsTestFVM::ViewerMng_PrefDirKey(), QStringLiteral("FolderViewerMng:"));
}

} // namespace
} // namespace kavio
