// The folder-window base towards its controller: binding, status pushes,
// the frame written back on resize and move, the menu enabler, closing.
#include "WindowFixture.h"

#include "model/kinds/KavioDesktopFolder.h"
#include "runtime/menus/MenuWindow.h"
#include "support/MainThreadFsCalls.h"
#include "support/SyslogCapture.h"

#include <QtGui/QMoveEvent>
#include <QtGui/QResizeEvent>

namespace kavio::window_test {
namespace {

// Checks how a folder window and its controller act on each other, from binding to closing.
// NewViewer makes a controller whose window comes from the fixture's factory, and the window's
// hooks count their calls in seen, which stays readable after the window is gone. Most checks
// therefore note a count first and compare it after one action. Loader ticks, the end of a resize
// and deferred deletion are triggered by hand, so their order is fixed by the test.
class WindowTest : public WindowFixture {};

TEST_F(WindowTest, InitBindsTheControllerAndRaisesOpen) {
    const ViewerInterfaceRef viewer = NewViewer();
    TestWindow* window = Window(viewer);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->VIF(), viewer);
    EXPECT_EQ(seen->opens, 1);
    ASSERT_NE(window->Updater(), nullptr);
    EXPECT_EQ(window->Updater()->Period(), ViewerContentsUpdater::kFirstTickMs);
    // The window answers with a start and a length, the controller with a first and a last number:
    // {1, 12} becomes 1 to 1 + 12 - 1 = 12.
    EXPECT_EQ(viewer->GetRange(), MivoRange(1, 12)) << "asked of the subclass";
    EXPECT_EQ(viewer->GetViewCount().w, 4);
}

// A window whose folder went is sent to the nearest folder left, which is
// opened and listed on a worker as any window's folder is: the main thread
// asks nothing of it or of what it holds (the gone folder is asked about by
// the window's open itself, which is not looked at here).
TEST_F(WindowTest, TheNearestFolderLeftIsOpenedWithoutTheMainThreadAskingIt) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    const KavioFolderRef folder = JpegFolder(QStringLiteral("trip/day1/evening"), 2);
    const QString left = Home() + QStringLiteral("/trip");
    // This picture is all that remains in trip once day1 is removed, hence the count of 1 at the
    // end.
    WriteJpeg(left + QStringLiteral("/kept.jpg"));
    const ViewerInterfaceRef viewer = NewViewer();
    ASSERT_TRUE(viewer->Open(folder));
    ViewerContentsUpdater* u = Updater(viewer);
    u->Tick();
    // The first previews are finished before the folder is removed, so no worker is still busy
    // with its files.
    ASSERT_TRUE(WaitForLoaders());
    ASSERT_TRUE(QDir(left + QStringLiteral("/day1")).removeRecursively());
    (void)KavioDesktopFolder::KnownDesktopFolderItem(); // learnt at start-up in the program

    // Only calls made while this function runs are recorded. The waiting condition runs inside it
    // too, so a question it put to the disk on the main thread would count as well.
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        // Each pass first runs the answers handed to the main thread and then ticks, until the
        // window shows trip and its listing is complete.
        ASSERT_TRUE(test::WaitUntil([&] {
            MainThreadCallbackExecutor::ProcessPending();
            u->Tick();
            const KavioFolderRef now = viewer->Status()->GetStatus()->Folder;
            return now && now->LastKnownItem().NativePath() == left && !now->IsOpening();
        }));
        // One more tick, so that the recording also covers a tick on the folder once it is open.
        u->Tick();
    });
    const std::string place = left.toStdString(), gone = place + "/day1";
    std::vector<test::FsCall> onLeft;
    // Keeps trip itself and what lies below it, but not day1: trip/kept.jpg counts,
    // trip/day1/evening does not. The added slash keeps out a neighbour such as "tripod".
    for (const test::FsCall& call : calls)
        if ((call.path == place || call.path.rfind(place + "/", 0) == 0) && call.path.rfind(gone, 0) != 0)
            onLeft.push_back(call);
    EXPECT_TRUE(onLeft.empty()) << test::Describe(onLeft);
    EXPECT_EQ(viewer->Status()->GetStatus()->Folder->Count(), 1);
    viewer->Close();
}

TEST_F(WindowTest, ABaseWithoutHandlersAnswersZeros) {
    // Made directly and not by the factory, so it has neither a controller nor a loader, and its
    // hooks are the base's own.
    ViewerBaseWindow bare;
    EXPECT_EQ(bare.RequestViewRange(), (Coordinates::sRange{0, 0}));
    const Coordinates::sSize count = bare.RequestViewCount();
    EXPECT_EQ(count.w, 0);
    EXPECT_EQ(count.h, 0);
    bare.ForeceUpdateContents(); // no loader yet: nothing
    EXPECT_FALSE(bare.IsClosed());
}

TEST_F(WindowTest, AStatusChangeShowsAHiddenWindowAsTheStatusHasIt) {
    const ViewerInterfaceRef viewer = NewViewer();
    TestWindow* window = Window(viewer);
    const ViewerWindowStatusRef status = viewer->Status();
    // A width set only in the status. If showing the window were taken for a resize by the user,
    // the window's own width would replace it.
    status->ContainerWidth = 777;
    ASSERT_FALSE(window->isVisible());
    const int changes = seen->statusChanges;
    viewer->Redraw(false);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(seen->statusChanges, changes + 1) << "showing is no resize of the user's";
    EXPECT_FALSE(window->IsResizeSettling());
    EXPECT_EQ(status->ContainerWidth, 777);
}

TEST_F(WindowTest, ResizeMoveAndTheFrame) {
    const ViewerInterfaceRef viewer = NewViewer();
    TestWindow* window = Window(viewer);
    const ViewerWindowStatusRef status = viewer->Status();
    window->setGeometry(30, 40, 640, 480);
    // Ends whatever resize setGeometry may have begun, so that the counts noted below start from a
    // settled window.
    window->FinishResize();
    // Zeroed so that 640 and 480 can only have been written by the resize event.
    status->ContainerWidth = status->ContainerHeight = 0;
    const int changes = seen->statusChanges, full = seen->fullRedraws;

    QResizeEvent resize(QSize(640, 480), QSize(500, 400));
    QCoreApplication::sendEvent(window, &resize);
    EXPECT_EQ(status->ContainerWidth, 640);
    EXPECT_EQ(status->ContainerHeight, 480);
    EXPECT_EQ(seen->statusChanges, changes + 1) << "live resizing redraws the status";
    EXPECT_EQ(seen->fullRedraws, full) << "but not the panels";
    EXPECT_TRUE(window->IsResizeSettling());

    // Called by hand instead of waiting for the timer. It adds a second status change to the live
    // one, and the only full redraw.
    window->FinishResize(); // what the 150 ms timer does after the last one
    EXPECT_FALSE(window->IsResizeSettling());
    EXPECT_EQ(seen->statusChanges, changes + 2);
    EXPECT_EQ(seen->fullRedraws, full + 1) << "the end of the resize redraws everything";

    // Values the window does not have, so that 30 and 40 below prove the move wrote them.
    status->ContainerLeft = -5;
    status->ContainerTop = -5;
    QMoveEvent move(window->geometry().topLeft(), QPoint(0, 0));
    QCoreApplication::sendEvent(window, &move);
    EXPECT_EQ(status->ContainerLeft, 30);
    EXPECT_EQ(status->ContainerTop, 40);
    EXPECT_EQ(seen->statusChanges, changes + 2) << "moving redraws nothing";
    EXPECT_EQ(seen->fullRedraws, full + 1);
}

TEST_F(WindowTest, AFailingStatusHandlerIsLoggedOnce) {
    const ViewerInterfaceRef viewer = NewViewer();
    TestWindow* window = Window(viewer);
    // A known period to compare with: a status change that succeeds would re-arm the loader with a
    // shorter one.
    window->Updater()->Restart(ViewerContentsUpdater::kWatchMs);
    window->throwOnStatus = true;
    test::SyslogCapture log;
    // The exception must end inside this call. It also cuts the call short, so the loader keeps
    // its period and the window stays hidden.
    window->ViewerStatusChanged(viewer->Status());
    EXPECT_EQ(log.CountOf(QStringLiteral("Err ViewerStatusChanged : boom")), 1);
    EXPECT_EQ(log.Lines().size(), 1);
    EXPECT_EQ(window->Updater()->Period(), ViewerContentsUpdater::kWatchMs) << "the loader is not restarted";
    EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowTest, ClosingTheWindowClosesItsController) {
    const ViewerInterfaceRef viewer = NewViewer();
    // A QPointer turns null when its object is deleted, which lets the test tell a closed window
    // from a released one.
    QPointer<TestWindow> window = Window(viewer);
    window->close();
    EXPECT_TRUE(window->IsClosed());
    EXPECT_TRUE(viewer->IsClosed());
    EXPECT_EQ(window->VIF(), nullptr);
    EXPECT_EQ(window->Updater(), nullptr);
    // Deletion is deferred until here, which is why the closed window could still be questioned
    // above.
    FlushDeletes();
    EXPECT_TRUE(window.isNull()) << "released with deleteLater";
}

TEST_F(WindowTest, AReplacedWindowClosesAloneAndClosingTwiceDoesNothing) {
    const ViewerInterfaceRef viewer = NewViewer();
    QPointer<TestWindow> old = Window(viewer);
    viewer->Reflesh(); // detaches and closes the old window, makes a new one
    ASSERT_NE(Window(viewer), old.data());
    EXPECT_FALSE(viewer->IsClosed()) << "the controller stays open";
    EXPECT_EQ(seen->opens, 2);
    // The old window may already be deleted by now, so it is questioned only if it still exists.
    if (old) {
        EXPECT_TRUE(old->IsClosed());
        EXPECT_EQ(old->VIF(), nullptr);
    }
    TestWindow* current = Window(viewer);
    current->close();
    EXPECT_TRUE(viewer->IsClosed());
    // The window still exists here, as its deferred deletion has not been run, so the second close
    // reaches a closed but valid object.
    current->close();
    EXPECT_TRUE(current->IsClosed());
}

TEST_F(WindowTest, TheMenuEnablerRunsTheMenuStateForItsController) {
    const ViewerInterfaceRef viewer = NewViewer();
    TestWindow* window = Window(viewer);
    MenuWindow* menus = MenuWindow::Find(window);
    ASSERT_NE(menus, nullptr);
    ASSERT_TRUE(menus->Enabler);
    // No menu bar in this program: the menu state reports that it found
    // none, which shows that it ran for the controller.
    const QString ranWithoutMenuBar = QStringLiteral("[err] sender=ViewerOFI,msg=SetMenuEnable");
    test::SyslogCapture log;
    menus->Enabler();
    EXPECT_EQ(log.CountOf(ranWithoutMenuBar), 1);
    // Closing takes the controller from the window, so the enabler finds none and the count stays
    // at 1.
    window->close();
    menus->Enabler(); // without controller: nothing
    EXPECT_EQ(log.CountOf(ranWithoutMenuBar), 1);
}

} // namespace
} // namespace kavio::window_test
