// Task groups: chaining results, stopping at the first failure (or, as a
// batch, going on past it), progress and names for the progress window,
// nesting, and reuse after a failure.
#include "TaskTestUtil.h"

#include "core/threads/MainThreadCallbackExecutor.h"
#include "tasks/TaskGroup.h"

#include <gtest/gtest.h>

namespace kavio {
namespace {

using test::NewProbe;
using test::ProbeTask;

// Runs task groups directly on the test's own thread, with probe members that record their
// parameter, their run count and how they ended. A plain group feeds its parameter to the first
// member and each result to the next, drops its members by the end of the run and answers the last
// result, or nil with the failing member's code. Work passed to a probe runs inside the group's
// Run, and several tests use it to look at the group, cancel it or add to it midway. Finish
// callbacks are counted only after pending main-thread calls have been processed.
TEST(TaskGroup, ChainsEachResultIntoTheNextMember) {
    auto group = std::make_shared<TaskGroup>();
    auto first = test::Returning("first", Variant("a"));
    auto second = NewProbe("second", [](ProbeTask&, const Variant& p) { return Variant(p.StringValue() + "b"); });
    group->AddTaskToGroup(first);
    group->AddTaskToGroup(second);

    // The first member ignores "start" and answers "a"; the second appends to what it was given,
    // which makes "ab".
    EXPECT_EQ(group->Run(Variant("start")).StringValue(), QStringLiteral("ab"));
    EXPECT_EQ(first->LastParam().StringValue(), QStringLiteral("start"));
    EXPECT_EQ(second->LastParam().StringValue(), QStringLiteral("a"));
    EXPECT_TRUE(first->IsFinished());
    EXPECT_TRUE(second->IsFinished());
    EXPECT_FALSE(group->HasError());
    EXPECT_TRUE(group->Members().empty());
}

TEST(TaskGroup, EmptyGroupReturnsItsParameter) {
    auto group = std::make_shared<TaskGroup>();
    // With no member to change it, the parameter 7 comes straight back, and the run still counts
    // as finished without error.
    EXPECT_EQ(group->Run(Variant(7)).IntegerValue(), 7);
    EXPECT_TRUE(group->IsFinished());
    EXPECT_FALSE(group->HasError());
}

TEST(TaskGroup, StopsAtTheFirstFailureAndTakesItsCode) {
    // A failure code of the member's own, and an exception out of its work.
    struct Case {
        const char* what;
        std::shared_ptr<ProbeTask> failing;
        int code;
    };
    const std::vector<Case> cases = {
        {"error code", test::Failing("second", 5), 5},
        {"exception", test::Raising("second"), Task::ErrorRaised},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto group = std::make_shared<TaskGroup>();
        auto first = NewProbe("first");
        auto third = NewProbe("third");
        group->AddTaskToGroup(first);
        group->AddTaskToGroup(c.failing);
        group->AddTaskToGroup(third);
        int finishes = 0;
        group->SetOnFinish([&finishes] { ++finishes; });

        // A failed run answers nil, not the result of the member before the failure.
        EXPECT_TRUE(group->Run(Variant("p")).IsNil());
        EXPECT_EQ(third->Runs(), 0);
        // The member after the failure is neither run nor marked finished, though it leaves the
        // list with the others. The failing member does count as finished.
        EXPECT_FALSE(third->IsFinished());
        EXPECT_EQ(group->ErrorCode(), c.code);
        EXPECT_TRUE(group->HasError());
        EXPECT_TRUE(group->IsFinished());
        EXPECT_TRUE(c.failing->IsFinished());
        EXPECT_TRUE(group->Members().empty());
        // Processes the calls waiting for the main thread, so that a finish callback posted there
        // is in the count.
        MainThreadCallbackExecutor::ProcessPending();
        EXPECT_EQ(finishes, 1);

        // The group can be filled and run again.
        EXPECT_FALSE(group->IsRunning());
        // The second run must start clean: the old code goes back to 0, only the new member runs,
        // and the same finish callback fires again, from 1 to 2.
        auto again = test::Returning("again", Variant("ok"));
        group->AddTaskToGroup(again);
        ASSERT_EQ(group->Members().size(), 1u);
        EXPECT_EQ(group->Run().StringValue(), QStringLiteral("ok"));
        EXPECT_FALSE(group->HasError());
        EXPECT_EQ(group->ErrorCode(), 0);
        MainThreadCallbackExecutor::ProcessPending();
        EXPECT_EQ(finishes, 2);
    }
}

TEST(TaskGroup, ABatchGoesOnPastFailuresButStopsAtACancel) {
    auto batch = std::make_shared<TaskGroup>();
    batch->SetGoesOnPastFailures(true);
    auto first = test::Failing("first", 5);
    auto second = test::Raising("second");
    auto third = test::Returning("third", Variant("done"));
    for (const auto& member : {first, second, third}) batch->AddTaskToGroup(member);
    // The answer is that of the last member. The code 5 and the exception before it are passed
    // over, and neither changes what the third member is given.
    EXPECT_EQ(batch->Run(Variant("p")).StringValue(), QStringLiteral("done"));
    EXPECT_FALSE(batch->HasError()) << "each member tells its own failure";
    EXPECT_EQ(third->LastParam().StringValue(), QStringLiteral("p")) << "each member gets the batch's parameter";

    // A member that answers with a cancel stops it there.
    auto stopping = test::Failing("stopping", Task::ErrorCanceled);
    auto after = NewProbe("after");
    batch->AddTaskToGroup(stopping);
    batch->AddTaskToGroup(after);
    batch->Run();
    EXPECT_EQ(batch->ErrorCode(), Task::ErrorCanceled);
    EXPECT_EQ(after->Runs(), 0);
}

TEST(TaskGroup, PresentsItsCurrentMemberToTheProgressWindow) {
    auto group = std::make_shared<TaskGroup>();
    group->SetTaskName("Convert");
    int seenProgress = -1;
    QString seenName, seenStates;
    auto first = NewProbe("img0.jpg");
    // The group is captured by reference. A copy of the shared pointer would make the group's own
    // member hold the group.
    auto second = NewProbe("img1.jpg", [&](ProbeTask& self, const Variant&) {
        self.SetProgress(50);
        self.SetTaskInfo("saving");
        // Read while the second member runs, since name, progress and states depend on the current
        // member. After the run the states are empty again.
        seenProgress = group->GetProgress();
        seenName = group->TaskName();
        seenStates = group->GetStates();
        return Variant();
    });
    group->AddTaskToGroup(first);
    group->AddTaskToGroup(second);
    EXPECT_EQ(group->GetProgress(), 0); // not running
    group->Run();
    EXPECT_EQ(seenProgress, 75); // 50 / 2 + (2 - 1) / 2 * 100
    EXPECT_EQ(seenName, QStringLiteral("Convert:img1.jpg"));
    EXPECT_EQ(seenStates, QStringLiteral("saving"));
    EXPECT_EQ(group->GetStates(), QString());
    EXPECT_EQ(group->GetIcon().size(), QSize(32, 32));
}

TEST(TaskGroup, ProgressWithoutVisibleMembersIsTheMembersOwn) {
    auto group = std::make_shared<TaskGroup>();
    int seen = -1;
    auto hidden = NewProbe("hidden", [&](ProbeTask& self, const Variant&) {
        self.SetProgress(40);
        // The only member is invisible, so there is no visible count to share the progress over,
        // and the group passes on the member's 40 unscaled.
        seen = group->GetProgress();
        return Variant();
    });
    hidden->SetVisible(false);
    group->AddTaskToGroup(hidden);
    group->SetTaskName("G");
    group->Run();
    EXPECT_EQ(seen, 40);
    EXPECT_EQ(group->TaskName(), QStringLiteral("G")); // invisible members leave the name alone
}

TEST(TaskGroup, TakesTheHighestMemberPriorityAndRefusesMembersWhileRunning) {
    auto group = std::make_shared<TaskGroup>();
    auto high = NewProbe("high");
    high->SetTaskPriority(7);
    // A null member is ignored: three calls leave two members.
    group->AddTaskToGroup(nullptr);
    group->AddTaskToGroup(NewProbe("low"));
    group->AddTaskToGroup(high);
    // The priority follows the highest member, although the one with 7 was added last.
    EXPECT_EQ(group->TaskPriority(), 7);
    EXPECT_EQ(group->Members().size(), 2u);

    auto running = std::make_shared<TaskGroup>();
    auto late = NewProbe("late");
    running->AddTaskToGroup(NewProbe("adder", [&](ProbeTask&, const Variant&) {
        // Adding from inside a running member is refused without an error: the late task is not
        // run, nor is it kept for a later run.
        running->AddTaskToGroup(late);
        return Variant();
    }));
    running->Run();
    EXPECT_EQ(late->Runs(), 0);
    EXPECT_TRUE(running->Members().empty());
}

TEST(TaskGroup, NestedGroupsRunInOrderAndAnInnerFailureStopsTheOuter) {
    std::vector<QString> order;
    auto step = [&order](const QString& name) {
        // The name is copied because the work runs after step has returned; order is shared by
        // reference and must outlive the tasks.
        return NewProbe(name, [&order, name](ProbeTask&, const Variant& p) {
            order.push_back(name);
            return Variant(p.StringValue() + name);
        });
    };
    auto inner1 = std::make_shared<TaskGroup>();
    inner1->AddTaskToGroup(step("a"));
    inner1->AddTaskToGroup(step("b"));
    auto inner2 = std::make_shared<TaskGroup>();
    inner2->AddTaskToGroup(step("c"));
    auto outer = std::make_shared<TaskGroup>();
    outer->AddTaskToGroup(inner1);
    outer->AddTaskToGroup(inner2);
    // The chain crosses the group borders: ">" becomes ">a" and ">ab" in the first inner group,
    // whose result is the parameter that the second turns into ">abc".
    EXPECT_EQ(outer->Run(Variant(">")).StringValue(), QStringLiteral(">abc"));
    EXPECT_EQ(order, (std::vector<QString>{"a", "b", "c"}));

    order.clear();
    auto failingInner = std::make_shared<TaskGroup>();
    failingInner->AddTaskToGroup(step("x"));
    // The code 9 climbs from the member to its group and on to the outer group. Both the rest of
    // the inner group and the whole next group are skipped, so only "x" is recorded.
    failingInner->AddTaskToGroup(test::Failing("bad", 9));
    failingInner->AddTaskToGroup(step("never"));
    auto after = std::make_shared<TaskGroup>();
    after->AddTaskToGroup(step("after"));
    auto outer2 = std::make_shared<TaskGroup>();
    outer2->AddTaskToGroup(failingInner);
    outer2->AddTaskToGroup(after);
    EXPECT_TRUE(outer2->Run().IsNil());
    EXPECT_EQ(outer2->ErrorCode(), 9);
    EXPECT_EQ(failingInner->ErrorCode(), 9);
    EXPECT_EQ(order, (std::vector<QString>{"x"}));
}

TEST(TaskGroup, CancellingTheGroupCancelsTheRunningMemberAndStops) {
    auto group = std::make_shared<TaskGroup>();
    std::shared_ptr<ProbeTask> running;
    running = NewProbe("running", [&](ProbeTask& self, const Variant&) {
        group->ReqCancel(); // as the progress window's Stop would, meanwhile
        // The request reaches the current member within the ReqCancel call, so work that polls its
        // flag sees it at once.
        EXPECT_TRUE(self.IsCanceled());
        return Variant();
    });
    auto next = NewProbe("next");
    group->AddTaskToGroup(running);
    group->AddTaskToGroup(next);
    group->Run();
    EXPECT_EQ(group->ErrorCode(), Task::ErrorCanceled);
    // The work returned normally, yet the member ends with the cancel code because the request
    // came during its run.
    EXPECT_EQ(running->ErrorCode(), Task::ErrorCanceled);
    EXPECT_EQ(next->Runs(), 0);

    // A member cancelled before its turn is not run.
    auto group2 = std::make_shared<TaskGroup>();
    auto cancelledMember = NewProbe("cancelled");
    cancelledMember->ReqCancel();
    group2->AddTaskToGroup(cancelledMember);
    group2->Run();
    EXPECT_EQ(cancelledMember->Runs(), 0);
    // Skipping the cancelled member is not a success: the group itself ends as cancelled.
    EXPECT_EQ(group2->ErrorCode(), Task::ErrorCanceled);
}

TEST(TaskGroup, StopRequestGoesToTheCurrentMember) {
    auto group = std::make_shared<TaskGroup>();
    // Without members there is nobody to take the request, and the answer is false.
    EXPECT_FALSE(group->ReqStop());
    group->AddTaskToGroup(NewProbe("m"));
    EXPECT_FALSE(group->ReqStop()); // the plain member refuses
}

} // namespace
} // namespace kavio
