// Redraws requested on worker threads reach the window on the main thread.
#include "../ControllerFixture.h"

#include "core/threads/MainThreadCallbackExecutor.h"
#include "support/SyslogCapture.h"

#include <thread>

namespace kavio::commands_test {
namespace {

// Requests redraws from other threads and counts what reaches the window side in calls. A request
// made off the main thread is only posted; it takes effect when ProcessPending runs on the main
// thread. The workers are therefore joined before the queue is emptied, and the counts are
// compared after that. The text below is the log line that a full redraw from a worker leaves.
const QString kHandOff = QStringLiteral("バックグラウンドタスクから再描画が要求されました。メインスレッドに処理を依頼します");

class RedrawHandOffTest : public ControllerFixture {
protected:
    // Joining before returning means the request is already posted when the test goes on, and no
    // worker is running while the counts are read.
    static void OnWorker(const std::function<void()>& fn) { std::thread(fn).join(); }
};

TEST_F(RedrawHandOffTest, AFullRedrawFromAWorkerRunsOnceOnTheMainThread) {
    const ViewerInterfaceRef viewer = NewViewer();
    test::SyslogCapture log;
    OnWorker([&] { viewer->Redraw(true); });
    EXPECT_EQ(log.CountOf(kHandOff), 1);
    EXPECT_EQ(calls->statusChanges, 0); // nothing yet: only posted
    MainThreadCallbackExecutor::ProcessPending();
    EXPECT_EQ(calls->statusChanges, 1);
    EXPECT_EQ(calls->fullRedraws, 1);
    // A second pass finds nothing left: the posted redraw ran once and did not post itself again.
    MainThreadCallbackExecutor::ProcessPending();
    EXPECT_EQ(calls->fullRedraws, 1);
    EXPECT_EQ(log.CountOf(kHandOff), 1);
}

TEST_F(RedrawHandOffTest, ACellRedrawFromAWorkerLogsNothing) {
    const ViewerInterfaceRef viewer = NewViewer();
    ASSERT_TRUE(viewer->Open(NumberedFolder("few", 3)));
    const KavioFileRef item = viewer->Folder()->GetContentsAtNum(3);
    test::SyslogCapture log;
    OnWorker([&] { viewer->RequestFileViewRedraw(item); });
    EXPECT_TRUE(log.Lines().isEmpty());
    EXPECT_TRUE(calls->cellRedraws.empty());
    MainThreadCallbackExecutor::ProcessPending();
    EXPECT_EQ(calls->cellRedraws, (std::vector<int64_t>{3}));
}

TEST_F(RedrawHandOffTest, APostedCallForAGoneControllerDoesNothing) {
    ViewerInterfaceRef viewer = NewViewer();
    ASSERT_TRUE(viewer->Open(NumberedFolder("few", 3)));
    const KavioFileRef item = viewer->Folder()->GetContentsAtNum(1);
    // Opening the folder may already have counted changes, so later checks compare with this
    // value, not with 0.
    const int changes = calls->statusChanges;
    OnWorker([&] {
        viewer->Redraw(true);
        viewer->RequestFileViewRedraw(item);
    });
    std::weak_ptr<ViewerInterface> weak = viewer;
    viewer->Close();
    viewer.reset();
    FlushDeletes();
    // The posted calls must not keep the controller alive; if they did, the pass below would not
    // test a gone one.
    ASSERT_TRUE(weak.expired());
    MainThreadCallbackExecutor::ProcessPending();
    EXPECT_EQ(calls->statusChanges, changes);
    EXPECT_EQ(calls->fullRedraws, 0);
    EXPECT_TRUE(calls->cellRedraws.empty());
}

TEST_F(RedrawHandOffTest, ManyWorkersManyRedraws) {
    const ViewerInterfaceRef viewer = NewViewer();
    ASSERT_TRUE(viewer->Open(NumberedFolder("few", 3)));
    const KavioFolderRef folder = viewer->Folder();
    const std::vector<KavioFileRef> items{folder->GetContentsAtNum(1), folder->GetContentsAtNum(2),
                                          folder->GetContentsAtNum(3)};
    const int changes = calls->statusChanges;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                viewer->Redraw(false);
                // Spreads the requests over the three items: worker 1 asks for indexes 1, 2, 0, 1,
                // 2.
                viewer->RequestFileViewRedraw(items[size_t((t + i) % 3)]);
            }
        });
    for (std::thread& w : workers) w.join();
    MainThreadCallbackExecutor::ProcessPending();
    // Four workers with five rounds make 20. Requests are not merged, not even those for the same
    // cell.
    EXPECT_EQ(calls->statusChanges, changes + 20);
    EXPECT_EQ(calls->cellRedraws.size(), 20u);
}

} // namespace
} // namespace kavio::commands_test
