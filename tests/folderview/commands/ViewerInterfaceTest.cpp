// The controller's life, tabs and histories over real status objects and
// temporary folders, on fake windows.
#include "ControllerFixture.h"

#include "support/MainThreadFsCalls.h"
#include "support/SyslogCapture.h"
#include "tasks/Task.h"
#include "tasks/TaskMng.h"

#include <QtCore/QDir>
#include <atomic>

namespace kavio::commands_test {
namespace {

// Drives a viewer controller through its public calls and checks what each call leaves behind.
// Tabs are the stacks of the status table and each stack holds its own history entries, so most
// tests compare the stack count, the entry count and the folder shown. The FolderViewerMng
// registry and the fixture's fake windows both refer to the controller, and the closing tests
// follow how those references are let go. The fixture's `calls` counters record redraws, status
// changes and closings from a window's handler; a test reads a counter just before the step it
// measures and expects the difference.
class ViewerInterfaceTest : public ControllerFixture {};

TEST_F(ViewerInterfaceTest, NewControllerIsBoundRegisteredAndShowsNothing) {
    const ViewerInterfaceRef viewer = NewViewer();
    ASSERT_NE(WindowOf(viewer), nullptr);
    EXPECT_EQ(WindowOf(viewer)->vif, viewer);
    EXPECT_EQ(FolderViewerMng::ViewerMng_GetViewerAtIndex(0), viewer);
    EXPECT_FALSE(viewer->IsClosed());
    // A new controller already has one tab with one entry, but that entry has no folder. Folder()
    // still returns an object here, one that does not exist on disk, so it can be called without a
    // null check.
    EXPECT_EQ(viewer->Status()->StatusTable()->StackCount(), 1);
    EXPECT_EQ(viewer->Status()->GetStatus()->Folder, nullptr);
    EXPECT_FALSE(viewer->Folder()->Exists());
    EXPECT_EQ(viewer->Background(), nullptr);
    EXPECT_EQ(calls->statusChanges, 0);
}

// The entries are a, b, c with c current. Two steps back go c to b to a, a third has nowhere to
// go, and one step forward ends on b.
TEST_F(ViewerInterfaceTest, HistoryOfThreeOpensStepsBackAndForward) {
    const ViewerInterfaceRef viewer = NewViewer();
    const KavioFolderRef a = MakeFolder("a"), b = MakeFolder("b"), c = MakeFolder("c");
    for (const KavioFolderRef& f : {a, b, c}) EXPECT_TRUE(viewer->Open(f));
    EXPECT_EQ(calls->statusChanges, 3);
    // Three entries, not four: the first open fills the empty entry of the new viewer, and b and c
    // each add one.
    EXPECT_EQ(viewer->Status()->StatusTable()->CrStack()->GetStatusArr().size(), 3u);

    // The result is false even though the step is made, so it must not be read as "did not move";
    // the folder shown tells that.
    EXPECT_FALSE(viewer->History_Back());
    EXPECT_FALSE(viewer->History_Back());
    EXPECT_EQ(viewer->Folder(), a);
    // Both flags start as the opposite of what is expected, which proves that History_Enable
    // writes each of them.
    bool back = true, forward = false;
    viewer->History_Enable(back, forward);
    EXPECT_FALSE(back);
    EXPECT_TRUE(forward);

    // At the oldest entry: nothing moves, the window is still redrawn fully.
    const int full = calls->fullRedraws;
    EXPECT_FALSE(viewer->History_Back());
    EXPECT_EQ(viewer->Folder(), a);
    EXPECT_EQ(calls->fullRedraws, full + 1);

    // History_Prev goes towards the newer entry, from a to b, the opposite direction to
    // History_Back.
    viewer->History_Prev();
    EXPECT_EQ(viewer->Folder(), b);
    viewer->History_Enable(back, forward);
    EXPECT_TRUE(back);
    EXPECT_TRUE(forward);
}

TEST_F(ViewerInterfaceTest, OpenFillsTheEmptyEntryOfANewViewer) {
    const ViewerInterfaceRef viewer = NewViewer();
    const KavioFolderRef a = MakeFolder("a");
    EXPECT_TRUE(viewer->Open(a));
    EXPECT_EQ(viewer->Status()->StatusTable()->CrStack()->GetStatusArr().size(), 1u);
    EXPECT_EQ(viewer->Folder(), a);
    const Picture icon = viewer->Status()->GetStatus()->Icon;
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Width(), 16);
    EXPECT_EQ(icon->Height(), 16);
    // At a single entry both answers are false, so both flags start true to show that they are
    // written.
    bool back = true, forward = true;
    viewer->History_Enable(back, forward);
    EXPECT_FALSE(back);
    EXPECT_FALSE(forward);
}

// The entry of a folder known to be gone is replaced instead of being kept in the history: a's
// entry becomes b's and the count stays at 1, where opening b over a living folder would make it
// 2.
TEST_F(ViewerInterfaceTest, OpenReusesTheEntryOfAVanishedFolderAndReleasesIt) {
    const ViewerInterfaceRef viewer = NewViewer();
    const KavioFolderRef a = MakeFolder("a", {"p1"});
    ASSERT_TRUE(viewer->Open(a));
    ASSERT_EQ(a->Count(), 1);
    // Made first: a folder made later could take the gone one's inode and
    // count as that folder renamed.
    const KavioFolderRef b = MakeFolder("b");
    ASSERT_TRUE(QDir(PathOf(a)).removeRecursively());
    // This has to come before the open. Open judges a by its last seen state, so without the
    // update a would still count as present.
    ASSERT_TRUE(a->Update()) << "the window's watch sees it gone (on its worker)";

    // Open goes by what was last seen of the folder shown: its disk is not
    // asked (it may not answer).
    std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] { EXPECT_TRUE(viewer->Open(b)); });
    // Only calls under a's path matter; the open may touch other paths. This local `calls` hides
    // the fixture's counters of the same name until the test ends.
    std::erase_if(calls, [&](const test::FsCall& c) { return !QString::fromStdString(c.path).startsWith(PathOf(a)); });
    EXPECT_TRUE(calls.empty()) << test::Describe(calls);
    EXPECT_EQ(viewer->Status()->StatusTable()->CrStack()->GetStatusArr().size(), 1u);
    EXPECT_EQ(viewer->Folder(), b);
    EXPECT_EQ(a->Snapshot()->size(), 0u) << "the gone folder holds no items";
}

// A new window is opened exactly when the key and the setting differ: held with the setting off,
// or not held with it on. When they agree, the folder opens in place.
TEST_F(ViewerInterfaceTest, TheOptionKeyAgainstTheSettingOpensANewWindow) {
    struct Case {
        const char* label;
        bool alt;
        bool setting;
        bool newWindow;
    };
    const Case cases[] = {
        {"Alt held, setting off", true, false, true},
        {"Alt not held, setting on", false, true, true},
        {"Alt held, setting on", true, true, false},
        {"neither", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The setting belongs to FolderViewerMng and not to a viewer, so each case sets it before
        // its viewer is made.
        FolderViewerMng::SetViewerMng_ShouldOpenInNewWindow(c.setting);
        const ViewerInterfaceRef viewer = NewViewer();
        auto keys = std::make_shared<ScriptedKeyState>();
        keys->SetModifiers(c.alt ? Qt::AltModifier : Qt::NoModifier);
        viewer->SetKeyState(keys);
        const KavioFolderRef a = MakeFolder("a"), b = MakeFolder("b");
        // A new viewer opens in place whatever the keys say.
        ASSERT_TRUE(viewer->Open(a));
        // The count doubles as the index of the next viewer to be registered. With one viewer it
        // is 1, so the new window's controller is looked up at index 1.
        const int64_t before = FolderViewerMng::ViewerMng_CountViewer();

        // Both folders as last seen: neither's disk is asked (the new
        // window lists its folder on a worker).
        bool inPlace = false;
        std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] { inPlace = viewer->Open(b); });
        std::erase_if(calls, [&](const test::FsCall& call) {
            const QString path = QString::fromStdString(call.path);
            return !path.startsWith(PathOf(a)) && !path.startsWith(PathOf(b));
        });
        EXPECT_TRUE(calls.empty()) << test::Describe(calls);
        // Open returns true when this viewer itself took the folder and false when the folder went
        // to a new window.
        EXPECT_EQ(inPlace, !c.newWindow);
        if (c.newWindow) {
            EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), before + 1);
            const ViewerRef made = FolderViewerMng::ViewerMng_GetViewerAtIndex(before);
            ASSERT_NE(made, nullptr);
            // Compared by path, so the new window is free to hold a folder object of its own for
            // b.
            EXPECT_EQ(PathOf(made->Folder()), PathOf(b));
            EXPECT_EQ(viewer->Folder(), a);
            // The original viewer keeps a as its one entry: a folder sent to a new window leaves
            // no trace in this history.
            EXPECT_EQ(viewer->Status()->StatusTable()->CrStack()->GetStatusArr().size(), 1u);
        } else {
            EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), before);
            EXPECT_EQ(viewer->Folder(), b);
        }
        // Empties the registry, so that the next case again starts with its own viewer as the only
        // one.
        for (const ViewerRef& v : Registered()) v->Close();
    }
}

// A vanished folder outranks the key: Alt stays held for both opens, yet b replaces a in the same
// window. This proves something only while the setting is off, since with it on Alt opens in place
// anyway.
TEST_F(ViewerInterfaceTest, TheOptionKeyOpensInPlaceWhenTheFolderVanished) {
    const ViewerInterfaceRef viewer = NewViewer();
    auto keys = std::make_shared<ScriptedKeyState>();
    viewer->SetKeyState(keys);
    const KavioFolderRef a = MakeFolder("a"), b = MakeFolder("b");
    keys->SetModifiers(Qt::AltModifier);
    ASSERT_TRUE(viewer->Open(a)); // a new viewer
    ASSERT_TRUE(QDir(PathOf(a)).removeRecursively());
    ASSERT_TRUE(a->Update()) << "the window's watch sees it gone (on its worker)";
    EXPECT_TRUE(viewer->Open(b));
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1);
}

// A missing folder is an error here, while OpenTab takes null as a request for the home folder.
TEST_F(ViewerInterfaceTest, OpenWithoutFolderRaises) {
    const ViewerInterfaceRef viewer = NewViewer();
    EXPECT_THROW(viewer->Open(nullptr), NilObjectException);
}

// The tabs are a at index 0, b at 1 and the home folder at 2. The new tab also becomes the current
// one, hence CrIndex 2.
TEST_F(ViewerInterfaceTest, OpenTabAddsALastTabOnTheHomeFolder) {
    const ViewerInterfaceRef viewer = NewViewer();
    ASSERT_TRUE(viewer->Open(MakeFolder("a")));
    ASSERT_TRUE(viewer->OpenTab(MakeFolder("b")));
    EXPECT_TRUE(viewer->OpenTab(nullptr));
    const ItemStatusTableRef table = viewer->Status()->StatusTable();
    EXPECT_EQ(table->StackCount(), 3);
    EXPECT_EQ(table->CrIndex(), 2);
    EXPECT_EQ(CurrentPath(viewer), QDir(Home()).absolutePath());
    const Picture icon = viewer->Status()->GetStatus()->Icon;
    ASSERT_NE(icon, nullptr);
    // White shows as transparent in a tab's icon: the corner is not opaque white.
    EXPECT_NE(icon->Image().pixel(0, 0), qRgb(255, 255, 255));
}

// An index of -1 means the current tab. The last remaining tab can't be closed by either form, so
// the table never becomes empty this way.
TEST_F(ViewerInterfaceTest, CloseTabRefusesTheOnlyTabAndIndexesPastTheLast) {
    const ViewerInterfaceRef viewer = NewViewer();
    const ItemStatusTableRef table = viewer->Status()->StatusTable();
    EXPECT_FALSE(viewer->CloseTab(0));
    EXPECT_FALSE(viewer->CloseTab(-1));
    EXPECT_EQ(table->StackCount(), 1);

    const KavioFolderRef a = MakeFolder("a"), b = MakeFolder("b"), c = MakeFolder("c");
    ASSERT_TRUE(viewer->Open(a));
    viewer->OpenTab(b);
    viewer->OpenTab(c);
    EXPECT_FALSE(viewer->CloseTab(3)); // index n of n tabs
    EXPECT_EQ(table->StackCount(), 3);

    // Switching through the table comes before the redraw counter is read, so just the redraw made
    // by CloseTab is counted.
    table->ChangeStack(1);
    const int full = calls->fullRedraws;
    EXPECT_TRUE(viewer->CloseTab(-1)); // the current tab, b
    EXPECT_EQ(calls->fullRedraws, full + 1);
    EXPECT_EQ(table->StackCount(), 2);
    // Closing b, at index 1 of a, b, c, leaves a and c, and c, which moved into index 1, becomes
    // current.
    EXPECT_EQ(viewer->Folder(), c);
    EXPECT_TRUE(viewer->CloseTab(0));
    // Closing a tab before the current one keeps the current tab: c stays shown although its index
    // drops from 1 to 0.
    EXPECT_EQ(viewer->Folder(), c);
}

TEST_F(ViewerInterfaceTest, CloseTwiceLeavesTheRegistryAndTheWindow) {
    ViewerInterfaceRef viewer = NewViewer();
    ASSERT_TRUE(viewer->Open(MakeFolder("a")));
    viewer->OpenTab(nullptr);
    // A QPointer turns null when the window is destroyed, which lets the test tell "closed" from
    // "deleted" without touching a dead object.
    const QPointer<FakeViewerWindow> window = WindowOf(viewer);

    EXPECT_TRUE(viewer->Close());
    EXPECT_TRUE(viewer->IsClosed());
    EXPECT_EQ(viewer->ViewerWindow(), nullptr);
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 0);
    // Closing resets the table to one tab without a folder, the state a new controller starts in,
    // so Status() stays usable afterwards.
    EXPECT_EQ(viewer->Status()->StatusTable()->StackCount(), 1);
    EXPECT_EQ(viewer->Status()->GetStatus()->Folder, nullptr);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->closed);
    // The window's close handler found another window than the controller's.
    EXPECT_EQ(calls->closedControllerFromHandler, 0);
    EXPECT_EQ(window->vif, nullptr);

    // Tabs can still be added to a closed controller; this gives the second Close something to
    // reset.
    viewer->OpenTab(nullptr);
    EXPECT_TRUE(viewer->Close()); // the second only resets the table
    EXPECT_EQ(viewer->Status()->StatusTable()->StackCount(), 1);
    // The window is destroyed only when the pending deletes run; until then the object still
    // exists, as the checks above rely on.
    FlushDeletes();
    EXPECT_FALSE(window);

    // Without window: no redraw, no show, no restore.
    EXPECT_FALSE(viewer->SetArchiveViewer(viewer->GetArchiveViewer(true)));
    // On an open controller this would bring up a new window. A closed one has to stay closed.
    viewer->Reflesh();
    EXPECT_TRUE(viewer->IsClosed());
}

TEST_F(ViewerInterfaceTest, ClosingTheWindowClosesItsController) {
    std::weak_ptr<ViewerInterface> weak;
    {
        const ViewerInterfaceRef viewer = NewViewer();
        weak = viewer;
    }
    // The block above has dropped the test's own reference, so the object now lives only through
    // its other owners.
    ASSERT_FALSE(weak.expired()); // held by the registry and the window
    const QPointer<FakeViewerWindow> window = windows.front();
    window->close();
    EXPECT_EQ(calls->closedControllerFromHandler, 1);
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 0);
    EXPECT_TRUE(weak.expired()); // the handler let go of the last reference
    FlushDeletes();
    EXPECT_FALSE(window);
}

TEST_F(ViewerInterfaceTest, RefleshKeepsStateAndRegistrationWithANewWindow) {
    const ViewerInterfaceRef viewer = NewViewer();
    const KavioFolderRef a = MakeFolder("a"), b = MakeFolder("b");
    ASSERT_TRUE(viewer->Open(a));
    viewer->OpenTab(b);
    const QPointer<FakeViewerWindow> old = WindowOf(viewer);
    const int full = calls->fullRedraws;

    viewer->Reflesh();
    FakeViewerWindow* now = WindowOf(viewer);
    ASSERT_NE(now, nullptr);
    // The addresses can be compared because the old window has not been destroyed yet, so the new
    // one can't have reused its memory.
    EXPECT_NE(now, old.data());
    EXPECT_EQ(now->vif, viewer);
    EXPECT_FALSE(viewer->IsClosed());
    EXPECT_EQ(FolderViewerMng::ViewerMng_GetViewerAtIndex(0), viewer);
    // The old window was closed without its handler closing the controller; otherwise the viewer
    // would have lost its registration and tabs.
    EXPECT_EQ(calls->closedControllerFromHandler, 0);
    EXPECT_EQ(calls->fullRedraws, full + 1);
    EXPECT_EQ(viewer->Status()->StatusTable()->StackCount(), 2);
    EXPECT_EQ(viewer->Folder(), b);
    ASSERT_TRUE(old);
    EXPECT_TRUE(old->closed);
    EXPECT_TRUE(old->isHidden());
    FlushDeletes();
    EXPECT_FALSE(old);
}

TEST_F(ViewerInterfaceTest, ArchiveRestoresTabsAndGivesAnEmptyTabTheHomeFolder) {
    const ViewerInterfaceRef source = NewViewer();
    ASSERT_TRUE(source->Open(MakeFolder("a")));
    source->OpenTab(MakeFolder("b"));
    const DictionaryRef archive = source->GetArchiveViewer(true);
    ASSERT_TRUE(archive->HasKey(QStringLiteral("StatusTable")));
    // The argument decides whether the tabs go into the archive.
    EXPECT_FALSE(source->GetArchiveViewer(false)->HasKey(QStringLiteral("StatusTable")));

    const ViewerInterfaceRef restored = NewViewer();
    const int changes = calls->statusChanges;
    EXPECT_TRUE(restored->SetArchiveViewer(archive));
    // Two tabs come back with one status change, not one for each tab.
    EXPECT_EQ(calls->statusChanges, changes + 1);
    EXPECT_EQ(restored->Status()->StatusTable()->StackCount(), 2);
    EXPECT_EQ(CurrentPath(restored), PathOf(source->Folder()));

    const ViewerInterfaceRef fresh = NewViewer();
    // An archive without tabs leaves the empty entry of the new viewer, and the restore then gives
    // it the home folder.
    EXPECT_TRUE(fresh->SetArchiveViewer(fresh->GetArchiveViewer(false)));
    EXPECT_EQ(CurrentPath(fresh), QDir(Home()).absolutePath());
}

// A window saved on a larger screen (1500 x 900 on a 1600 x 1000 one) comes
// back wholly on the 1024 x 700 screen it is restored on.
TEST_F(ViewerInterfaceTest, ARestoredWindowComesBackWhollyOnASmallerScreen) {
    const ViewerInterfaceRef source = NewViewer();
    ASSERT_TRUE(source->Open(MakeFolder("a")));
    const DictionaryRef archive = source->GetArchiveViewer(true);

    // Put in place after the archive is taken and before the restoring viewer is made; it lasts
    // until the end of the test.
    const test::ScopedScreens small({Screens::Screen{{0, 0, 1024, 700}, {0, 0, 1024, 700}}});
    const ViewerInterfaceRef restored = NewViewer();
    FakeViewerWindow* window = WindowOf(restored);
    ASSERT_NE(window, nullptr);
    // The window starts too wide (1500 against 1024) and too high (900 against 700), so moving it
    // can't be enough: it has to shrink too.
    window->setGeometry(40, 60, 1500, 900);
    EXPECT_TRUE(restored->SetArchiveViewer(archive));
    const QRect placed = window->geometry();
    EXPECT_TRUE(QRect(0, 0, 1024, 700).contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width()
                                                         << "x" << placed.height();
}

// Counts its runs; the order of two runs is kept in `order`.
class CountingTask : public Task {
public:
    // The counter, list and mutex are held by reference, so they must outlive the task on its
    // worker thread.
    CountingTask(std::atomic<int>& runs, std::vector<int>& order, std::mutex& mutex, int id)
        : runs_(runs), order_(order), mutex_(mutex), id_(id) {}

protected:
    // The id is added before the counter goes up, so whoever sees `runs_` at 2 finds both ids in
    // the list.
    Variant RunTask(const Variant&) override {
        std::lock_guard lock(mutex_);
        order_.push_back(id_);
        ++runs_;
        return Variant();
    }

private:
    std::atomic<int>& runs_;
    std::vector<int>& order_;
    std::mutex& mutex_;
    int id_;
};

TEST_F(ViewerInterfaceTest, TwoPostedTasksShareOneManagerAndCloseDropsIt) {
    const ViewerInterfaceRef viewer = NewViewer();
    std::atomic<int> runs{0};
    std::vector<int> order;
    std::mutex mutex;
    EXPECT_EQ(viewer->PostTask(std::make_shared<CountingTask>(runs, order, mutex, 1)), 0);
    // The manager is made by the first post. The test's own reference keeps it alive after the
    // viewer drops it, so its end can be watched.
    const std::shared_ptr<TaskMng> manager = viewer->Background();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(viewer->PostTask(std::make_shared<CountingTask>(runs, order, mutex, 2)), 0);
    EXPECT_EQ(viewer->Background(), manager);
    // The single thread is what makes the order 1, 2 certain.
    EXPECT_EQ(manager->ThreadCount(), 1);
    EXPECT_EQ(manager->Priority(), 5);
    ASSERT_TRUE(test::WaitUntil([&] { return runs == 2; }));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(order, (std::vector<int>{1, 2}));
    }
    viewer->Close();
    EXPECT_EQ(viewer->Background(), nullptr);
    // Waits for the worker to end, as the tasks refer to locals of this test.
    ASSERT_TRUE(test::WaitUntil([&] { return !manager->IsRunning() && !manager->IsActive(); }));
}

// Without a maker the factory returns null, logs the reason and registers nothing, so callers must
// check its result.
TEST_F(ViewerInterfaceTest, WithoutAWindowMakerNoControllerIsMade) {
    ViewerWindowFactory::SetMaker(nullptr);
    test::SyslogCapture log;
    EXPECT_EQ(ViewerFactory::Make(), nullptr);
    EXPECT_TRUE(log.Contains(QStringLiteral("No folder window can be made")));
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 0);
}

} // namespace
} // namespace kavio::commands_test
