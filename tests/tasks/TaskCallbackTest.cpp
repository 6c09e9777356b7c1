// Late-bound callbacks where the task system takes them: a task's finish
// callback, TCall, delayed posting and event listeners.
#include "TaskTestUtil.h"

#include "core/threads/MainThreadCallbackExecutor.h"
#include "core/threads/MivoCallback.h"
#include "support/TestSupport.h"
#include "tasks/MivoEventQue.h"
#include "tasks/TaskMng.h"
#include "tasks/TaskWaitRun.h"

#include <QtCore/QObject>
#include <gtest/gtest.h>

namespace kavio {

// Drives callbacks that find their method by name, with one QObject as the recorder of what
// reached it. Each test hands such a callback to a different taker, lets it fire, then reads the
// call count, the thread and the argument from the target. Done records a normal call, while Fail
// counts itself before it throws, so a swallowed error still leaves proof that the call was made.
class CallbackTarget_ : public QObject {
    Q_OBJECT
public:
    std::atomic<int> calls{0};
    std::atomic<bool> onMain{false};
    QString lastName;
    Q_INVOKABLE void Done(const QString& name) {
        onMain = MainThreadCallbackExecutor::IsMainThread();
        lastName = name;
        // Raised last, so a test that has seen the count may read onMain and lastName, which is a
        // plain QString without a lock.
        ++calls;
    }
    Q_INVOKABLE void Fail() {
        ++calls;
        throw InvalidArgumentException(QStringLiteral("fails"));
    }
};

namespace {

TEST(TaskCallbacks, OnFinishRunsTheNamedMethodOnTheMainThread) {
    CallbackTarget_ target;
    auto mng = TaskMng::Create(1, 5);
    auto task = test::NewProbe("t");
    task->SetOnFinish(MivoCallback::New(&target, "Done", {Variant("t finished")}));
    mng->AddTask(task);
    EXPECT_TRUE(test::WaitUntil([&] { return target.calls.load() == 1; }));
    EXPECT_TRUE(target.onMain.load());
    EXPECT_EQ(target.lastName, QStringLiteral("t finished"));
    EXPECT_TRUE(test::WaitUntil([&] { return !mng->IsActive(); }));
}

TEST(TaskCallbacks, TCallAndDelayedPostingCallOnTheRunningThreadAndSwallowErrors) {
    CallbackTarget_ target;
    auto call = std::make_shared<TCall>(MivoCallback::New(&target, "Fail"), "fails");
    call->Run();
    // The count shows that Fail ran and threw, yet Run returned and left no error on the task.
    EXPECT_EQ(target.calls.load(), 1);
    EXPECT_FALSE(call->HasError());

    auto later = TaskWaitRun::Create(0.001, MivoCallback::New(&target, "Done", {Variant("later")}));
    // The same target already holds one call from Fail, so the delayed Done brings it to 2.
    EXPECT_TRUE(test::WaitUntil([&] { return target.calls.load() == 2; }));
    EXPECT_EQ(target.lastName, QStringLiteral("later"));
}

TEST(TaskCallbacks, EventListenersMayBeCallbacksRemovedByIdentity) {
    MivoEventQue que;
    auto target = std::make_unique<CallbackTarget_>();
    auto done = MivoCallback::New(target.get(), "Done", {Variant("fired")});
    auto fail = MivoCallback::New(target.get(), "Fail");
    que.AddEventListener(fail, "ContentsChanged");
    que.AddEventListener(done, "ContentsChanged");
    que.AddEventListener(done, "ContentsChanged");
    // An equal target, method and argument are not enough: a newly made callback matches no
    // registration.
    EXPECT_EQ(que.RemoveEventListener(MivoCallback::New(target.get(), "Done", {Variant("fired")}), "ContentsChanged"),
              nullptr);
    // One removal takes off one of the two registrations of done.
    EXPECT_EQ(que.RemoveEventListener(done, "ContentsChanged"), done);
    que.Fire("ContentsChanged");
    EXPECT_EQ(target->calls.load(), 2); // the raising one, then the remaining registration

    // A callback whose target is gone does nothing.
    que.AddEventListener(done, "ContentsChanged");
    // The queue still holds three registrations for this target here: fail, and done twice.
    target.reset();
    EXPECT_NO_THROW(que.Fire("ContentsChanged"));
}

} // namespace
} // namespace kavio

#include "TaskCallbackTest.moc"
