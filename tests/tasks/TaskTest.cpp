// Task and TCall run directly: results, finish callback, cancellation, stop,
// failures and exceptions.
#include "TaskTestUtil.h"

#include "core/threads/MainThreadCallbackExecutor.h"
#include "runtime/RuntimeStats.h"
#include "tasks/Task.h"

#include <gtest/gtest.h>

namespace kavio {
namespace {

using test::NewProbe;

// Tasks are built as plain Task objects, probes from the test helpers or small subclasses, and
// Run, ReqCancel and ReqStop are called on the test's own thread. With no manager or worker
// involved, the result, flags and error code can be read as soon as the call returns. The finish
// callback is different: Run only posts it, so a test must call
// MainThreadCallbackExecutor::ProcessPending before expecting it. Those callbacks capture locals
// by reference, so they have to be drained before the test returns.
TEST(Task, TasksCountForTheObjectMonitorUnderTheirBaseName) {
    // Looks the count up afresh at each call; a class with no entry reads as 0, so the test does
    // not depend on a Task having been made earlier.
    auto live = [] {
        for (const RuntimeStats::ClassCount& c : RuntimeStats::CountedClasses())
            if (c.name == QStringLiteral("Task")) return c.count;
        // The lambda's return type is deduced, so both returns must agree exactly: a plain 0 would
        // be an int and would not compile beside count.
        return int64_t(0);
    };
    const int64_t before = live();
    {
        const auto a = test::NewProbe(), b = test::NewProbe(); // subclasses count as Task
        EXPECT_EQ(live(), before + 2);
    }
    EXPECT_EQ(live(), before);
}

TEST(Task, RunWithoutWorkFinishesCleanAndPostsOnFinishAfterRun) {
    auto task = std::make_shared<Task>();
    EXPECT_TRUE(task->Visible());
    EXPECT_FALSE(task->IsFinished());
    int calls = 0;
    task->SetOnFinish([&calls] { ++calls; });

    const Variant result = task->Run();
    // Posted, not run inside Run, even on the main thread.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(result.IsNil());
    EXPECT_TRUE(task->ResultOfTask().IsNil());
    EXPECT_TRUE(task->IsFinished());
    EXPECT_FALSE(task->HasError());
    EXPECT_EQ(task->ErrorCode(), 0);

    // The result, flags and code above were final before this call, so a finish callback can rely
    // on them.
    MainThreadCallbackExecutor::ProcessPending();
    EXPECT_EQ(calls, 1);

    // A second run repeats the sequence and posts again.
    task->Run();
    // The count goes from 1 to 2, so the callback stays set after its first use and one run posts
    // it once.
    MainThreadCallbackExecutor::ProcessPending();
    EXPECT_EQ(calls, 2);
}

TEST(Task, RunKeepsResultAndPassesParameter) {
    // The work appends "!" to its parameter, so "a" gives "a!"; the two differ so that a mix-up of
    // result and parameter shows.
    auto task = NewProbe("probe", [](test::ProbeTask&, const Variant& p) { return Variant(p.StringValue() + "!"); });
    EXPECT_EQ(task->Run(Variant("a")).StringValue(), QStringLiteral("a!"));
    EXPECT_EQ(task->ResultOfTask().StringValue(), QStringLiteral("a!"));
    EXPECT_EQ(task->LastParam().StringValue(), QStringLiteral("a"));
}

TEST(Task, FailureCodeSetsHasErrorAndStillPostsOnFinish) {
    auto task = test::Failing("fails", 5);
    bool finished = false;
    task->SetOnFinish([&finished] { finished = true; });
    task->Run();
    EXPECT_TRUE(task->HasError());
    EXPECT_EQ(task->ErrorCode(), 5);
    EXPECT_TRUE(task->IsFinished());
    MainThreadCallbackExecutor::ProcessPending();
    EXPECT_TRUE(finished);
}

TEST(Task, RaisingWorkStillFinishesWithAnErrorCode) {
    auto task = test::Raising("raises");
    bool finished = false;
    task->SetOnFinish([&finished] { finished = true; });
    Variant result;
    // The exception from the work has to end inside Run; the caller gets a nil result and learns
    // of the failure from the code alone.
    EXPECT_NO_THROW(result = task->Run(Variant(1)));
    EXPECT_TRUE(result.IsNil());
    EXPECT_TRUE(task->IsFinished());
    EXPECT_TRUE(task->HasError());
    EXPECT_EQ(task->ErrorCode(), Task::ErrorRaised);
    MainThreadCallbackExecutor::ProcessPending();
    EXPECT_TRUE(finished);

    // A cancelled task that raises keeps reporting the cancellation.
    auto cancelled = test::Raising("raises after cancel");
    cancelled->ReqCancel();
    // The work does run and throw here, yet the code set by ReqCancel must not be replaced by
    // ErrorRaised.
    cancelled->Run();
    EXPECT_EQ(cancelled->ErrorCode(), Task::ErrorCanceled);
    EXPECT_TRUE(cancelled->IsFinished());
}

TEST(Task, CancelSetsFlagsAndACancelledTaskRunAnywayReportsCode2) {
    auto task = NewProbe("c");
    task->ReqCancel();
    EXPECT_TRUE(task->IsCanceled());
    EXPECT_TRUE(task->HasError());
    EXPECT_EQ(task->ErrorCode(), 2);
    // Cancelling is a request: it sets the error code at once, but the task counts as finished
    // only after Run.
    EXPECT_FALSE(task->IsFinished());

    task->Run();
    EXPECT_EQ(task->Runs(), 1); // Run itself does not test the flag
    EXPECT_TRUE(task->IsFinished());
    EXPECT_EQ(task->ErrorCode(), 2);
}

// Throws from the cancel hook, which makes the order of steps inside ReqCancel visible.
class RaisingCancelTask : public Task {
protected:
    void TaskCanceled() override { throw std::runtime_error("refused"); }
};

TEST(Task, CancelHookThatRaisesLeavesErrorFlagsAlone) {
    auto task = std::make_shared<RaisingCancelTask>();
    // Unlike an exception from the work, this one reaches the caller. The cancelled flag is set
    // before the hook runs and the error code after it, so only the flag is left behind.
    EXPECT_THROW(task->ReqCancel(), std::runtime_error);
    EXPECT_TRUE(task->IsCanceled());
    EXPECT_FALSE(task->HasError());
    EXPECT_EQ(task->ErrorCode(), 0);
}

// Lets the test choose the answer of the stop hook; ReqStop hands that answer back to its caller.
class StoppableTask : public Task {
public:
    bool accept = false;

protected:
    bool TaskStopped() override { return accept; }
};

TEST(Task, StopIsTheTasksChoiceAndSetsNoFlag) {
    auto plain = std::make_shared<Task>();
    EXPECT_FALSE(plain->ReqStop());
    auto stoppable = std::make_shared<StoppableTask>();
    stoppable->accept = true;
    EXPECT_TRUE(stoppable->ReqStop());
    // One task refused the stop and the other accepted it; neither outcome may look like a
    // cancellation. The casts to TaskRef give the list a single element type.
    for (const auto& t : {TaskRef(plain), TaskRef(stoppable)}) {
        EXPECT_FALSE(t->IsCanceled());
        EXPECT_FALSE(t->HasError());
        EXPECT_EQ(t->ErrorCode(), 0);
    }
}

TEST(Task, IconIsABlank32PixelPictureAt72Dpi) {
    const QImage icon = Task().GetIcon();
    EXPECT_EQ(icon.size(), QSize(32, 32));
    // Qt stores whole dots per metre: 72 dpi is about 2834.6, and 2835 * 0.0254 gives 72.009,
    // hence the tolerance.
    EXPECT_NEAR(icon.dotsPerMeterX() * 0.0254, 72.0, 0.1);
    EXPECT_EQ(icon.pixel(5, 5), qRgba(0, 0, 0, 0));
}

TEST(TCall, RunsItsCallOnTheRunningThreadAndSwallowsItsErrors) {
    int calls = 0;
    auto call = std::make_shared<TCall>([&calls] { ++calls; }, "call");
    EXPECT_EQ(call->TaskName(), QStringLiteral("call"));
    EXPECT_TRUE(call->Run(Variant(3)).IsNil());
    EXPECT_EQ(calls, 1);

    auto raising = std::make_shared<TCall>([] { throw std::runtime_error("x"); }, "");
    // A TCall reports no error for a call that throws, where a probe with raising work ends with
    // ErrorRaised.
    raising->Run();
    EXPECT_TRUE(raising->IsFinished());
    EXPECT_FALSE(raising->HasError());
}

TEST(TCall, CancelledCallRunAnywayCallsNothingAndReleasesItsCapture) {
    auto target = std::make_shared<int>(0);
    std::weak_ptr<int> weak = target;
    auto call = std::make_shared<TCall>([target] { ++*target; }, "c");
    // After this the copy captured by the call is the only owner, so the weak pointer expires
    // exactly when the call is dropped.
    target.reset();
    call->ReqCancel();
    EXPECT_TRUE(weak.expired()); // cancelling dropped the call
    // The function is already gone, so Run has to cope with having nothing to call and still mark
    // the task finished.
    EXPECT_TRUE(call->Run().IsNil());
    EXPECT_TRUE(call->IsFinished());
}

} // namespace
} // namespace kavio
