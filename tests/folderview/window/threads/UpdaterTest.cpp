// The preview loader of a folder window: when its ticks come, what starts an
// update, which tasks an update posts, and the previews they make on the
// preview workers.
#include "../WindowFixture.h"

#include "messages/MC.h"
#include "model/KavioFolderMng.h"
#include "runtime/AppQuitting.h"
#include "support/DevLogCapture.h"
#include "support/StatWatch.h"

#include <QtCore/QFile>

namespace kavio::window_test {
namespace {

class UpdaterTest : public WindowFixture {
protected:
    // A controller showing the folder, its first update done and ended, and
    // no look at the folder under way (one begun before a test changes the
    // disk would answer for the disk as it was).
    ViewerInterfaceRef Settled(const KavioFolderRef& folder) {
        const ViewerInterfaceRef viewer = NewViewer();
        EXPECT_TRUE(viewer->Open(folder));
        ViewerContentsUpdater* u = Updater(viewer);
        u->Tick();
        EXPECT_TRUE(WaitForLoaders());
        u->Tick();
        EXPECT_FALSE(u->IsRunning());
        EXPECT_TRUE(Until([&] { return !u->IsLooking(); }));
        return viewer;
    }
    // Whether a tick started an update (the next tick then comes at 250 ms).
    static bool TickUpdates(ViewerContentsUpdater* u) {
        u->Tick();
        return u->Period() == ViewerContentsUpdater::kAfterUpdateMs;
    }
    // Until the pred holds, the answers handed to the main thread run.
    static bool Until(const std::function<bool()>& pred) {
        return test::WaitUntil([&] {
            MainThreadCallbackExecutor::ProcessPending();
            return pred();
        });
    }
    static QStringList Names(const std::vector<TLoadFilePreviewRef>& tasks) {
        QStringList out;
        for (const TLoadFilePreviewRef& t : tasks) out << t->ParamItem().Name(); // the task may be done already
        return out;
    }
};

TEST_F(UpdaterTest, TickPeriods) {
    const ViewerInterfaceRef viewer = NewViewer();
    TestWindow* window = Window(viewer);
    ViewerContentsUpdater* u = window->Updater();
    EXPECT_TRUE(u->IsArmed());
    EXPECT_EQ(u->Period(), 5) << "first tick";
    EXPECT_FALSE(window->isVisible());

    ASSERT_TRUE(viewer->Open(JpegFolder("pics", 3)));
    EXPECT_TRUE(window->isVisible()) << "a status change shows a hidden window";
    EXPECT_EQ(u->Period(), 1) << "and re-arms the loader";

    u->Tick();
    EXPECT_TRUE(u->IsRunning()) << "the first tick updates";
    EXPECT_EQ(u->Period(), 250);
    ASSERT_TRUE(WaitForLoaders());
    u->Tick();
    EXPECT_FALSE(u->IsRunning()) << "a tick that finds the loader idle ends the update";
    EXPECT_EQ(u->Period(), 700);
    u->Tick();
    EXPECT_EQ(u->Period(), 700);

    window->hide();
    viewer->Redraw(false);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(u->Period(), 1);
    EXPECT_TRUE(u->IsArmed());
}

TEST_F(UpdaterTest, WhatStartsAnUpdate) {
    const KavioFolderRef folder = JpegFolder("pics", 20);
    const ViewerInterfaceRef viewer = Settled(folder);
    TestWindow* window = Window(viewer);
    ViewerContentsUpdater* u = window->Updater();
    EXPECT_EQ(u->LastFolderPath(), PathOf(folder));
    EXPECT_EQ(u->LastRange(), MivoRange(1, 12));
    test::DevLogCapture log;

    EXPECT_FALSE(TickUpdates(u)) << "nothing changed";

    window->range = {5, 12}; // one row of four further down
    EXPECT_TRUE(TickUpdates(u));
    EXPECT_TRUE(log.WaitFor(QStringLiteral("VCU|スクロール検出")));
    EXPECT_EQ(u->LastRange(), MivoRange(5, 16));

    viewer->Status()->GetStatus()->IconSize = 64;
    EXPECT_TRUE(TickUpdates(u)) << "another icon size";
    EXPECT_EQ(u->LastSize(), 64);
    EXPECT_EQ(log.CountOf(QStringLiteral("VCU|スクロール検出")), 1);

    window->ForeceUpdateContents();
    EXPECT_TRUE(TickUpdates(u)) << "forced";
    EXPECT_FALSE(u->ForceUpdateNext);
    EXPECT_FALSE(TickUpdates(u));
}

TEST_F(UpdaterTest, ABackgroundReloadGivesExactlyOneUpdate) {
    const KavioFolderRef folder = JpegFolder("pics", 3);
    const ViewerInterfaceRef viewer = Settled(folder);
    ViewerContentsUpdater* u = Updater(viewer);
    const double loaded = folder->GetLastLoadTime();

    WriteJpeg(Home() + QStringLiteral("/pics/p04.jpg"));
    int updates = 0;
    // The tick that sees the change on disk starts the reload; the one after
    // the reload has landed updates.
    ASSERT_TRUE(test::WaitUntil([&] {
        if (TickUpdates(u)) ++updates;
        return folder->GetLastLoadTime() != loaded;
    }));
    for (int i = 0; i < 3; ++i)
        if (TickUpdates(u)) ++updates;
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(folder->Count(), 4);
}

TEST_F(UpdaterTest, AFolderGoneFromDiskSendsTheWindowToTheNearestFolderLeftAbove) {
    const struct {
        const char* label;
        const char* removed; // below the home folder
        const char* left;    // where the window goes ("": the home folder)
    } cases[] = {
        {"the folder alone", "trip/day1/evening", "/trip/day1"},
        {"its parent too", "trip/day1", "/trip"},
        {"every folder up to the home folder", "trip", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const KavioFolderRef folder = JpegFolder("trip/day1/evening", 2);
        const ViewerInterfaceRef viewer = Settled(folder);
        ViewerContentsUpdater* u = Updater(viewer);
        ASSERT_TRUE(QDir(Home() + QLatin1Char('/') + QString::fromLatin1(c.removed)).removeRecursively());

        const QString left = Home() + QString::fromLatin1(c.left);
        // The ticks look on a thread of their own; the answer of a look that
        // finds the folder gone comes through the main thread's queue. The
        // ticks until then report no change.
        EXPECT_TRUE(Until([&] {
            if (CurrentPath(viewer) == left) return true;
            EXPECT_FALSE(TickUpdates(u));
            return false;
        }));
        EXPECT_EQ(CurrentPath(viewer), left);
        EXPECT_TRUE(TickUpdates(u)) << "the next sees the folder it went to";
        EXPECT_EQ(u->LastFolderPath(), left);
        viewer->Close();
    }
}

// While the program quits, a window's ticks look at no folder: the shown
// folder's disk may not answer, and the quit would wait for it. A cancelled
// quit finds the ticks looking again.
TEST_F(UpdaterTest, TicksLookAtNoFolderWhileTheProgramQuits) {
    const KavioFolderRef folder = JpegFolder("away/pics", 2);
    const ViewerInterfaceRef viewer = Settled(folder);
    ViewerContentsUpdater* u = Updater(viewer);
    ASSERT_TRUE(QDir(Home() + QStringLiteral("/away")).removeRecursively());
    AppQuitting::SetQuitting(true);
    struct Reset {
        ~Reset() { AppQuitting::SetQuitting(false); }
    } reset;

    EXPECT_FALSE(TickUpdates(u));
    // A look, had one begun, answers within this.
    test::WaitUntil([] {
        MainThreadCallbackExecutor::ProcessPending();
        return false;
    }, 300);
    EXPECT_EQ(viewer->Status()->GetStatus()->Folder, folder) << "the folder was looked at";
    EXPECT_EQ(u->Period(), ViewerContentsUpdater::kWatchMs) << "the ticks go on";

    AppQuitting::SetQuitting(false);
    EXPECT_TRUE(Until([&] {
        if (CurrentPath(viewer) == Home()) return true;
        EXPECT_FALSE(TickUpdates(u));
        return false;
    }));
    viewer->Close();
}

// The ticks look at the shown folder on a thread of their own: a disk that
// holds the look holds no tick (nor the window), the main thread asks it
// nothing, one look waits at a time, and its answer counts once it comes.
TEST_F(UpdaterTest, ADiskThatHoldsTheLookHoldsNoTick) {
    const KavioFolderRef folder = JpegFolder("slow/pics", 2);
    const ViewerInterfaceRef viewer = Settled(folder);
    ViewerContentsUpdater* u = Updater(viewer);
    test::StatWatch disk(QFile::encodeName(Home() + QStringLiteral("/slow")), true);
    // The ticks go on until a look waits for the disk (a look begun before
    // the hold may still answer first).
    ASSERT_TRUE(Until([&] {
        EXPECT_FALSE(TickUpdates(u));
        return disk.Held();
    })) << "no look asked the disk";
    const int asked = disk.OnWorkers();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(TickUpdates(u));
        MainThreadCallbackExecutor::ProcessPending();
    }
    EXPECT_EQ(disk.OnMainThread(), 0) << "a tick asked the disk itself";
    EXPECT_EQ(disk.OnWorkers(), asked) << "another look began while one waits";

    ASSERT_TRUE(QDir(Home() + QStringLiteral("/slow")).removeRecursively());
    disk.Release();
    EXPECT_TRUE(Until([&] {
        TickUpdates(u);
        return viewer->Status()->GetStatus()->Folder != folder;
    })) << "the held look's answer was lost";
    EXPECT_EQ(CurrentPath(viewer), Home());
    viewer->Close();
}

TEST_F(UpdaterTest, TasksGoFilesFirstAndSkipWhatIsMissing) {
    const FolderItem dir = MakeDir("mixed", {"b.txt", "d.txt"});
    for (const char* sub : {"a_dir", "c_dir"}) QDir(dir.NativePath()).mkdir(QLatin1String(sub));
    WriteJpeg(dir.NativePath() + QStringLiteral("/e.jpg"));
    const KavioFolderRef folder = KavioFolderMng::NewKavioFolderForMainView(dir);
    const ViewerInterfaceRef viewer = NewViewer();
    ASSERT_TRUE(viewer->Open(folder));
    ViewerContentsUpdater* u = Updater(viewer);
    ASSERT_EQ(folder->Count(), 5);
    ASSERT_TRUE(QFile::remove(dir.NativePath() + QStringLiteral("/d.txt"))); // still listed
    for (const KavioFileRef& file : *folder->Items())
        if (file->LastKnownItem().Name() == QStringLiteral("d.txt")) {
            EXPECT_TRUE(file->Update()); // and seen gone
        }

    struct Case {
        const char* label;
        bool skipNonImages;
        QStringList names;
    } const cases[] = {
        {"files, then folders, each in item order", false, {"b.txt", "e.jpg", "a_dir", "c_dir"}},
        {"only pictures", true, {"e.jpg"}},
    };
    for (const Case& c : cases) {
        FolderViewerMng::SetShouldSkipViewNonImgThumb(c.skipNonImages);
        u->Update();
        EXPECT_EQ(Names(u->LastTasks()), c.names) << c.label;
        for (size_t i = 0; i < u->LastTasks().size(); ++i)
            EXPECT_EQ(u->LastTasks()[i]->ParamIsEntireRedraw(), i + 1 == u->LastTasks().size()) << c.label << i;
        ASSERT_TRUE(WaitForLoaders());
    }
}

TEST_F(UpdaterTest, AnEmptyRangePostsNothing) {
    const ViewerInterfaceRef viewer = NewViewer();
    ASSERT_TRUE(viewer->Open(JpegFolder("pics", 3)));
    Window(viewer)->range = {1, 0};
    ViewerContentsUpdater* u = Updater(viewer);
    test::DevLogCapture log;
    u->Tick();
    EXPECT_TRUE(u->LastTasks().empty());
    EXPECT_TRUE(log.WaitFor(QStringLiteral("VCU|AddTasks : 0")));
    u->Tick();
    EXPECT_FALSE(u->IsRunning()) << "the next tick finds the loader idle";
}

TEST_F(UpdaterTest, WorkerCountFollowsTheSetting) {
    const int64_t before = KavioFolderMng::LoadPreviewWithGCDMaxThread();
    for (const auto& [setting, workers] : {std::pair{0, 4}, {17, 4}, {1, 1}, {16, 16}, {8, 8}}) {
        KavioFolderMng::SetLoadPreviewWithGCDMaxThread(setting);
        const ViewerInterfaceRef viewer = NewViewer();
        EXPECT_EQ(Updater(viewer)->WorkerCount(), workers) << setting;
        viewer->Close();
    }
    KavioFolderMng::SetLoadPreviewWithGCDMaxThread(before);
}

TEST_F(UpdaterTest, EveryVisibleCellGetsItsPreviewOnce) {
    const KavioFolderRef folder = JpegFolder("pics", 14);
    const ViewerInterfaceRef viewer = NewViewer();
    ASSERT_TRUE(viewer->Open(folder));
    ViewerContentsUpdater* u = Updater(viewer);
    const int changes = seen->statusChanges;
    u->Update();
    ASSERT_TRUE(WaitForLoaders());

    for (int i = 1; i <= 12; ++i) EXPECT_TRUE(folder->GetContentsAtNum(i)->IsPreviewLoaded()) << i;
    EXPECT_FALSE(folder->GetContentsAtNum(13)->IsPreviewLoaded()) << "out of view";
    std::vector<int64_t> cells = seen->cells;
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(cells, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}))
        << "one repaint per cell; the last task redraws the whole window instead";
    EXPECT_FALSE(seen->cellsOffMainThread);
    EXPECT_EQ(seen->statusChanges, changes + 1);
    for (const TLoadFilePreviewRef& t : u->LastTasks()) {
        EXPECT_EQ(t->GetStates(), MC::Finished());
        EXPECT_EQ(t->ParamKF(), nullptr) << "lets go of its item";
    }
}

TEST_F(UpdaterTest, AnItemGoneBeforeItsTaskRunsIsAbandoned) {
    const KavioFolderRef folder = JpegFolder("pics", 2);
    const ViewerInterfaceRef viewer = NewViewer();
    ASSERT_TRUE(viewer->Open(folder));
    const KavioFileRef item = folder->GetContentsAtNum(2);
    const int changes = seen->statusChanges;
    ASSERT_TRUE(QFile::remove(item->GetFolderItem().NativePath()));
    const auto task = std::make_shared<TLoadFilePreview>(item, viewer, true, 1.0);
    task->Run();
    MainThreadCallbackExecutor::ProcessPending();
    EXPECT_EQ(task->GetStates(), MC::CancelStop());
    EXPECT_FALSE(task->MadePicture());
    EXPECT_EQ(seen->statusChanges, changes);
    EXPECT_TRUE(seen->cells.empty());
}

TEST_F(UpdaterTest, ClosingTheWindowMidLoadSwitchesTheLoaderOff) {
    const KavioFolderRef folder = JpegFolder("pics", 40);
    ViewerInterfaceRef viewer = NewViewer();
    ASSERT_TRUE(viewer->Open(folder));
    Window(viewer)->range = {1, 40};
    // A second loader on the same controller, which outlives the window.
    auto timer = std::make_unique<ManualTickTimer>();
    ViewerContentsUpdater u(viewer, std::move(timer));
    u.Tick();
    ASSERT_TRUE(u.IsRunning());
    std::weak_ptr<ViewerInterface> weak = viewer;

    Window(viewer)->close(); // closes the controller too
    EXPECT_TRUE(viewer->IsClosed());
    viewer.reset();
    u.Tick();
    EXPECT_TRUE(u.IsClosed());
    EXPECT_FALSE(u.IsArmed());
    EXPECT_FALSE(u.IsLoading());
    EXPECT_TRUE(u.LastTasks().empty());
    ASSERT_TRUE(WaitForLoaders());
    FlushDeletes();
    EXPECT_TRUE(weak.expired()) << "loader and controller released";
    u.Restart(1);
    EXPECT_FALSE(u.IsArmed()) << "no tick follows";
}

} // namespace
} // namespace kavio::window_test
