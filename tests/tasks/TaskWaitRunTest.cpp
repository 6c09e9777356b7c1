// Delayed posting: the period, stopping, self-keeping, posting to a manager
// and running directly.
#include "TaskTestUtil.h"

#include "support/TestSupport.h"
#include "tasks/TaskWaitRun.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace kavio {
namespace {

using test::NewProbe;

// A TaskWaitRun is created with a delay in seconds and either a task or a plain function, and the
// test then waits for the delay to pass. When it fires, a task goes to the given manager's worker,
// or runs on the main thread if there is no manager. A pending run keeps itself alive until it
// fires or is stopped, so some tests hold only a weak pointer to see it go.
TEST(TaskWaitRun, PeriodIsTheDelayCutToWholeMilliseconds) {
    // 0.0015 s is 1.5 ms and becomes 1, not 2: the fraction is cut, not rounded.
    const std::vector<std::pair<double, int>> cases = {{0.2, 200}, {0.0015, 1}, {1.0, 1000}, {0.0, 0}};
    for (const auto& [seconds, ms] : cases) {
        auto run = TaskWaitRun::Create(seconds, NewProbe(), nullptr);
        EXPECT_EQ(run->Period(), ms) << seconds;
        // Without this the pending run would keep itself and fire during a later test.
        run->Stop();
    }
}

TEST(TaskWaitRun, StoppedBeforeTheTimeNeverRunsAndCanBeReleased) {
    auto task = NewProbe("never");
    auto run = TaskWaitRun::Create(0.01, task, nullptr);
    std::weak_ptr<TaskWaitRun> weak = run;
    run->Stop();
    run->Stop(); // twice is harmless
    EXPECT_FALSE(run->IsPending());
    run.reset();
    EXPECT_TRUE(weak.expired());
    // Five times the 10 ms delay, so a timer still running would have fired by now.
    QTest::qWait(50);
    EXPECT_EQ(task->Runs(), 0);
}

TEST(TaskWaitRun, ADroppedRunStillFiresAndThenGoes) {
    bool called = false;
    std::weak_ptr<TaskWaitRun> weak = TaskWaitRun::Create(0.005, [&called] { called = true; });
    EXPECT_FALSE(weak.expired()); // it keeps itself
    EXPECT_TRUE(test::WaitUntil([&] { return called; }));
    EXPECT_TRUE(test::WaitUntil([&] { return weak.expired(); }));
}

TEST(TaskWaitRun, WithoutAManagerTheTaskRunsOnTheMainThreadAndFinishes) {
    bool finished = false;
    auto task = test::Returning("direct", Variant("dropped"));
    task->SetOnFinish([&finished] { finished = true; });
    TaskWaitRun::Create(0.001, task, nullptr);
    EXPECT_TRUE(test::WaitUntil([&] { return finished; }));
    EXPECT_EQ(task->RunThread(), std::this_thread::get_id());
    EXPECT_TRUE(task->IsFinished());
}

TEST(TaskWaitRun, WithAManagerTheTaskIsPostedToItsWorker) {
    auto mng = TaskMng::Create(1, 5);
    auto task = NewProbe("posted");
    auto run = TaskWaitRun::Create(0.001, task, mng);
    EXPECT_TRUE(test::WaitUntil([&] { return task->IsFinished(); }));
    EXPECT_NE(task->RunThread(), std::this_thread::get_id());
    EXPECT_FALSE(run->IsPending());
    // The manager is idle before the test lets go of it.
    EXPECT_TRUE(test::WaitUntil([&] { return !mng->IsActive(); }));
}

TEST(TaskWaitRun, StopFromInsideTheRunChangesNothing) {
    std::shared_ptr<TaskWaitRun> run;
    bool enableInside = true;
    // The function reads run by reference when it fires, after the assignment is done. The wait
    // below keeps these locals alive until then.
    run = TaskWaitRun::Create(0.001, [&] {
        enableInside = run->IsEnableToStop();
        run->Stop();
    });
    EXPECT_TRUE(test::WaitUntil([&] { return !run->IsPending(); }));
    EXPECT_FALSE(enableInside);
    run->Stop();
}

TEST(TaskWaitRun, ARaisingRunIsNotRepeatedAndLetsGo) {
    int calls = 0;
    std::weak_ptr<TaskWaitRun> weak = TaskWaitRun::Create(0.001, [&calls] {
        ++calls;
        throw std::runtime_error("fails");
    });
    EXPECT_TRUE(test::WaitUntil([&] { return weak.expired(); }));
    // Gives a repeated run time to show up in calls.
    QTest::qWait(20);
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace kavio
