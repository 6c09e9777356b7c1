// The registry used from worker threads: a worker that finds the lock taken
// waits for it, and registrations and lookups from several threads at once.
#include "viewers/ViewerFakes.h"

#include "support/DevLogCapture.h"
#include "viewers/FolderViewerMngLock.h"

#include <atomic>
#include <thread>

namespace kavio {
namespace {

using namespace viewer_test;
namespace RegistryThreadsTestFVM = FolderViewerMng;

// Exercises the viewer registry from several threads. The first test holds the registry lock on
// the main thread and watches a worker block on it, and the second lets four threads register,
// look up and unregister viewers at once. The outcome is checked after the threads are joined,
// when the counts can no longer change.
class RegistryThreadsTest : public ViewerMngFixture {};

TEST_F(RegistryThreadsTest, AWorkerWaitsForTheLockAndLogsIt) {
    const FakeViewerRef viewer = FakeViewer::New();
    test::DevLogCapture log;
    std::atomic<bool> done{false};
    ViewerRef got;
    int64_t count = -1;
    // Declared outside the block so that the join comes after the lock is released; joining while
    // holding it would deadlock.
    std::thread worker;
    {
        RegistryThreadsTestFVM::RegistryLock held; // the main thread is inside the registry
        worker = std::thread([&] {
            // This first call blocks on the lock. The plain variables got and count are read only
            // after the join; done is atomic because it is read while the worker runs.
            got = RegistryThreadsTestFVM::ViewerMng_GetViewerAtIndex(0);
            count = RegistryThreadsTestFVM::ViewerMng_CountViewer();
            done.store(true);
        });
        EXPECT_TRUE(log.WaitFor(QStringLiteral("FolderViewerMng|Wait for lock"))); // no ASSERT: the worker is joined below
        EXPECT_FALSE(done.load()) << "the worker waits while the lock is held";
        EXPECT_EQ(RegistryThreadsTestFVM::ViewerMng_CountViewer(), 1) << "the holder enters again";
    }
    worker.join();
    EXPECT_EQ(got, viewer);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(log.WaitFor(QStringLiteral("ForlderViewerMng|get lock")));
}

TEST_F(RegistryThreadsTest, ThreadsRegisterAndLookUpAtOnce) {
    constexpr int kThreads = 4, kRounds = 200;
    std::vector<FakeViewerRef> viewers;
    for (int i = 0; i < kThreads * kRounds; ++i) viewers.push_back(std::make_shared<FakeViewer>());
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&viewers, t] {
            for (int r = 0; r < kRounds; ++r) {
                // Each thread has its own slice, for example t = 2, r = 5 gives viewer 405, and
                // the vector no longer changes.
                const FakeViewerRef& v = viewers[size_t(t * kRounds + r)];
                RegistryThreadsTestFVM::ViewerMng_ViewerRegisterSelf(v);
                // Another thread may unregister a viewer between the count and the lookup, so the
                // index can be past the end by then. The result is not used.
                RegistryThreadsTestFVM::ViewerMng_GetViewerAtIndex(RegistryThreadsTestFVM::ViewerMng_CountViewer() - 1);
                if (r % 2) RegistryThreadsTestFVM::ViewerMng_UnRegisterViewerSelf(v.get());
            }
        });
    }
    for (std::thread& t : threads) t.join();
    // Odd rounds unregister their viewer, so 100 of 200 remain per thread, 400 in all.
    EXPECT_EQ(RegistryThreadsTestFVM::ViewerMng_CountViewer(), kThreads * kRounds / 2);
    RegistryThreadsTestFVM::TerminateFolderViewerMng();
}

} // namespace
} // namespace kavio
