// The background count of a folder's bytes and files.
#include "CopyMoveFixture.h"

#include "fileops/copymove/FileCounter.h"
#include "tasks/Task.h"
#include "tasks/TaskMng.h"

#include <atomic>
#include <thread>

namespace kavio::test {

namespace {

// Each test queues its counts on a private one-worker manager and judges them by the callbacks,
// which add up in `calls` over the whole test.
class FileCounterTest : public CopyMoveFixture {
protected:
    std::shared_ptr<FileCounter> Count(const char* rel) {
        return FileCounter::Start(At(rel), [this] { ++calls; }, manager);
    }
    // The total is cumulative, so the second count of a test is awaited with 2, not 1.
    bool Called(int n) { return WaitUntil([&] { return calls >= n; }); }
    // Holds the manager's only worker until Release.
    void Block() {
        // The task spins until the flag is set. A test that blocks has to release, or the queued
        // counts never start and the worker never ends.
        manager->AddTask(std::make_shared<TCall>([this] {
            while (!released.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }, QString()));
    }
    void Release() { released = true; }

    std::shared_ptr<TaskMng> manager = TaskMng::Create(1, 5);
    int calls = 0;
    std::atomic<bool> released{false};
};

TEST_F(FileCounterTest, CountsEveryFileDotFilesIncludedAndNeverEntersALink) {
    Dir("f/sub");
    Dir("outside");
    Write("f/a", QByteArray(10, 'a'));
    Write("f/.b", QByteArray(20, 'b'));
    Write("f/sub/c", QByteArray(5, 'c'));
    Write("outside/big", QByteArray(1000, 'x'));
    auto counter = Count("f");
    ASSERT_TRUE(Called(1));
    EXPECT_TRUE(counter->IsFinished());
    // 10 + 20 + 5 bytes from a, .b and sub/c; outside/big lies beside the folder and adds nothing.
    EXPECT_EQ(counter->GetTotalSize(), 35);
    EXPECT_EQ(counter->GetTotalCount(), 3);

    Link("f/sub/out", At("outside").PathBytes());
    auto withLink = Count("f");
    ASSERT_TRUE(Called(2));
    EXPECT_TRUE(withLink->IsFinished());
    // Had the walk entered the link, the 1000 bytes of outside/big would make this 1035.
    EXPECT_EQ(withLink->GetTotalSize(), 35);  // the link is one file of its own
    EXPECT_EQ(withLink->GetTotalCount(), 4);
}

TEST_F(FileCounterTest, EmptyFolderFinishesWithNothing) {
    Dir("e");
    auto counter = Count("e");
    ASSERT_TRUE(Called(1));
    EXPECT_TRUE(counter->IsFinished());
    EXPECT_EQ(counter->GetTotalSize(), 0);
    EXPECT_EQ(counter->GetTotalCount(), 0);
}

TEST_F(FileCounterTest, EveryWayOfEndingStillCallsBack) {
    Dir("f");
    Write("f/a", "12345");
    Block();
    auto cancelled = Count("f");
    cancelled->Cancel();
    auto vanishing = Count("v");  // never there
    auto dropped = Count("f");
    // The test gives up its only reference while the count is still queued; its callback must come
    // all the same.
    dropped.reset();
    Release();
    // One call for each of the three counts: cancelled, missing folder, dropped.
    ASSERT_TRUE(Called(3));
    EXPECT_FALSE(cancelled->IsFinished());
    // The worker was held until after Cancel, so not even f/a was counted.
    EXPECT_EQ(cancelled->GetTotalSize(), 0);
    EXPECT_EQ(cancelled->GetTotalCount(), 0);
    EXPECT_FALSE(vanishing->IsFinished());
    EXPECT_EQ(vanishing->GetTotalCount(), 0);
}

TEST_F(FileCounterTest, CancelAfterTheEndChangesNothing) {
    Dir("f");
    Write("f/a", "12345");
    auto counter = Count("f");
    ASSERT_TRUE(Called(1));
    counter->Cancel();
    EXPECT_TRUE(counter->IsFinished());
    EXPECT_EQ(counter->GetTotalSize(), 5);
    EXPECT_EQ(counter->GetTotalCount(), 1);
}

TEST_F(FileCounterTest, AFolderDeletedBeforeTheWalkNeverFinishes) {
    Dir("f");
    Write("f/a", "1");
    Block();
    auto counter = Count("f");
    // The folder was there when the count was queued and is gone when the worker reaches it,
    // because Block holds the worker in between.
    RemoveTree(At("f").PathBytes());
    Release();
    ASSERT_TRUE(Called(1));
    EXPECT_FALSE(counter->IsFinished());
}

} // namespace

} // namespace kavio::test
