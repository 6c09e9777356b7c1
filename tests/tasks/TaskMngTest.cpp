// Task managers under real worker threads: start rules, queue order,
// cancellation, failures, release of finished tasks, idle self-close and
// restart, the progress window's timing, and a stress run.
#include "TaskTestUtil.h"

#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "messages/MC.h"
#include "support/TestSupport.h"
#include "tasks/TaskMng.h"
#include "tasks/WinTaskViewer.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

namespace kavio {
namespace {

using test::Gate;
using test::NewProbe;
using test::ProbeTask;

// Posts probe tasks to managers with real workers and judges them from the test's thread, which is
// the main thread. Gates hold workers inside a task, so that a queue can be built or a state
// looked at before anything moves on. Waiting with WaitUntil also lets work posted to the main
// thread run, such as finish callbacks and the release of tasks. A test normally ends by waiting
// until the manager is neither active nor running, because tasks refer to locals of the test. The
// viewer tests replace the clock with a number they set, so no real seconds pass.
bool WaitIdle(const std::shared_ptr<TaskMng>& mng, int ms = 10000) {
    return test::WaitUntil([&] { return !mng->IsActive() && !mng->IsRunning(); }, ms);
}

// Records the order in which tasks run.
struct RunOrder {
    // Guards names, which workers append to while the test's thread may read.
    std::mutex mutex;
    QStringList names;
    // The returned work keeps a pointer to this object, so a RunOrder must outlive the tasks it
    // made work for.
    ProbeTask::Work Record(const QString& name) {
        return [this, name](ProbeTask&, const Variant&) {
            std::lock_guard lock(mutex);
            names << name;
            return Variant();
        };
    }
    QStringList Names() {
        std::lock_guard lock(mutex);
        return names;
    }
};

TEST(TaskMng, OnePostStartsAtMostTwoWorkersAndMoreWorkStartsMore) {
    auto mng = TaskMng::Create(8, 1);
    EXPECT_TRUE(mng->Workers().empty());
    Gate gate;
    auto first = test::Gated("first", gate);
    mng->AddTask(first);
    // The first post creates the whole pool of eight, although no more than two of the workers are
    // started for it.
    EXPECT_EQ(mng->Workers().size(), 8u);
    EXPECT_TRUE(mng->IsActive());
    EXPECT_GE(mng->RunningThreadCount(), 1);
    EXPECT_LE(mng->RunningThreadCount(), 2);

    std::vector<TaskRef> more;
    // With the first task this makes eight, all held at one gate. None can end early and free its
    // worker for another, so eight current tasks need eight running workers.
    for (int i = 0; i < 7; ++i) more.push_back(test::Gated(QString::number(i), gate));
    mng->AddTasks(more);
    // The manager's updates start workers while tasks wait: all eight run at once.
    EXPECT_TRUE(test::WaitUntil([&] { return mng->GetCrTask().size() == 8; }));
    EXPECT_EQ(mng->RunningThreadCount(), 8);
    std::set<std::thread::id> threads;
    gate.Open();
    ASSERT_TRUE(WaitIdle(mng));
    threads.insert(first->RunThread());
    for (const auto& t : more) threads.insert(std::static_pointer_cast<ProbeTask>(t)->RunThread());
    // Eight different thread ids show that each worker ran exactly one task, and the next check
    // that the test's thread ran none.
    EXPECT_EQ(threads.size(), 8u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(TaskMng, RunsHigherPriorityFirstAndEqualsInPostingOrder) {
    auto mng = TaskMng::Create(1, 5);
    Gate gate;
    auto blocker = test::Gated("blocker", gate);
    mng->AddTask(blocker);
    // The only worker must be inside the blocker before the others are posted. Otherwise it could
    // take "1a" before the higher priorities have arrived.
    ASSERT_TRUE(test::WaitUntil([&] { return blocker->Runs() == 1; }));

    RunOrder order;
    const std::vector<std::pair<QString, int>> posts = {{"1a", 1}, {"5a", 5}, {"1b", 1}, {"9", 9}, {"5b", 5}};
    for (const auto& [name, priority] : posts) {
        auto task = NewProbe(name, order.Record(name));
        task->SetTaskPriority(priority);
        mng->AddTask(task);
    }
    // Counts only waiting tasks: the running blocker is not among the five.
    EXPECT_EQ(mng->TaskCount(), 5);
    EXPECT_TRUE(mng->IsRunning());
    gate.Open();
    ASSERT_TRUE(WaitIdle(mng));
    EXPECT_EQ(order.Names(), QStringList({"9", "5a", "5b", "1a", "1b"}));
    EXPECT_EQ(mng->TaskCount(), 0);
    EXPECT_FALSE(mng->IsRunning());
}

TEST(TaskMng, NeverHandsOneTasksResultToTheNext) {
    auto mng = TaskMng::Create(1, 5);
    Gate gate;
    auto blocker = test::Gated("blocker", gate);
    auto a = test::Returning("a", Variant("result of a"));
    auto b = NewProbe("b");
    mng->AddTasks({blocker, a, b});
    gate.Open();
    ASSERT_TRUE(WaitIdle(mng));
    EXPECT_EQ(b->Runs(), 1);
    // Unlike the members of a group, tasks of a manager are independent: b runs right after a on
    // the same worker and still gets a nil parameter.
    EXPECT_TRUE(b->LastParam().IsNil());
    EXPECT_TRUE(a->LastParam().IsNil());
}

TEST(TaskMng, CancelledQueuedTasksAreSkippedAndCancelAllDropsTheQueue) {
    auto mng = TaskMng::Create(1, 5);
    Gate gate;
    auto blocker = test::Gated("blocker", gate);
    mng->AddTask(blocker);
    ASSERT_TRUE(test::WaitUntil([&] { return blocker->Runs() == 1; }));

    std::atomic<int> finishes{0};
    auto skipped = NewProbe("skipped");
    auto runs = NewProbe("runs");
    for (const auto& t : {skipped, runs}) t->SetOnFinish([&finishes] { ++finishes; });
    mng->AddTask(skipped);
    mng->AddTask(runs);
    // Cancelled while it waits behind the blocker. The worker passes over it without running it,
    // marking it finished or calling its finish callback, so only the other task adds to finishes.
    skipped->ReqCancel();
    gate.Open();
    ASSERT_TRUE(WaitIdle(mng));
    EXPECT_EQ(skipped->Runs(), 0);
    EXPECT_FALSE(skipped->IsFinished());
    EXPECT_EQ(runs->Runs(), 1);
    EXPECT_EQ(finishes.load(), 1);

    // CancelAllTask: the queue is dropped unrun, the running task is asked.
    Gate gate2;
    auto current = test::Gated("current", gate2);
    auto dropped = NewProbe("dropped");
    dropped->SetOnFinish([&finishes] { ++finishes; });
    mng->AddTask(current);
    // The task must have been taken from the queue first. If it still waited, CancelAllTask would
    // drop it like the other one, and it would end without a cancel code.
    ASSERT_TRUE(test::WaitUntil([&] { return current->Runs() == 1; }));
    mng->AddTask(dropped);
    mng->CancelAllTask();
    EXPECT_EQ(mng->TaskCount(), 0);
    ASSERT_TRUE(WaitIdle(mng)); // the gated task stops on its cancel flag
    EXPECT_EQ(current->ErrorCode(), Task::ErrorCanceled);
    EXPECT_TRUE(current->IsFinished());
    EXPECT_EQ(dropped->Runs(), 0);
    // Gives a finish callback of the dropped task the chance to arrive, so that the unchanged
    // count of 1 means something.
    MainThreadCallbackExecutor::ProcessPending();
    EXPECT_EQ(finishes.load(), 1);
}

TEST(TaskMng, ARaisingTaskFinishesAndTheWorkerGoesOn) {
    auto mng = TaskMng::Create(1, 5);
    auto raising = test::Raising("raising");
    std::atomic<bool> finished{false};
    raising->SetOnFinish([&finished] { finished = true; });
    auto after = NewProbe("after");
    mng->AddTasks({raising, after});
    ASSERT_TRUE(WaitIdle(mng));
    EXPECT_TRUE(raising->IsFinished());
    EXPECT_EQ(raising->ErrorCode(), Task::ErrorRaised);
    // There is one worker only, so this task can run only if that worker outlived the exception.
    EXPECT_EQ(after->Runs(), 1);
    EXPECT_TRUE(after->IsFinished());
    // The callback arrives on its own path and may come after the manager is idle, so it is waited
    // for.
    EXPECT_TRUE(test::WaitUntil([&] { return finished.load(); }));
}

// Notes the thread that destroys it.
class DestructionProbe : public Task {
public:
    // The pointer is not owned: the atomic must outlive the task, whose destructor writes to it.
    explicit DestructionProbe(std::atomic<std::thread::id>* where) : where_(where) {}
    ~DestructionProbe() override { where_->store(std::this_thread::get_id()); }

private:
    std::atomic<std::thread::id>* where_;
};

// Work nobody waits on is background work, below the main thread: normal
// priority, and the low priorities (a thumbnail loader's 1) at the same
// level, not so low that any other program starves them. Work the user waits
// for (above normal: a picture being read, a save) keeps the main thread's
// level, also when it is posted from a background thread.
TEST(TaskMng, OnlyWorkTheUserWaitsForRunsAtTheMainThreadsLevel) {
    // Capped at 19, the lowest priority Linux knows: with the main thread already at a high nice
    // value, the sum could lie beyond what a thread can have.
    const int below = std::min(19, MainThreadNice() + kBackgroundNice);
    const struct {
        int priority;
        bool fromBackground;
        int nice;
    } cases[] = {{TaskMng::kUserWaits, false, MainThreadNice()},
                 {10, false, MainThreadNice()},
                 {TaskMng::kUserWaits, true, MainThreadNice()},
                 {5, false, below},
                 {3, false, below},
                 {1, false, below}};
    for (const auto& c : cases) {
        const auto mng = TaskMng::Create(1, c.priority);
        // Lies outside the nice range of -20 to 19, so it can only mean that the task has not run
        // yet.
        std::atomic<int> nice{-100};
        const auto post = [&] {
            mng->AddTask(std::make_shared<TCall>([&] { nice = NiceOfThread(); }, QStringLiteral("nice")));
        };
        if (c.fromBackground) {
            // On Linux a new thread starts with the nice value of its creator. Posting from a
            // lowered thread checks that work the user waits for does not take over that level.
            StartBackgroundThread("poster", post).join();
        } else {
            post();
        }
        ASSERT_TRUE(test::WaitUntil([&] { return nice.load() != -100; })) << c.priority;
        EXPECT_EQ(nice.load(), c.nice) << "priority " << c.priority << (c.fromBackground ? ", posted from below" : "");
        // The task writes to nice, a local of this round, so the manager must be idle before the
        // round ends.
        ASSERT_TRUE(WaitIdle(mng));
    }
}

TEST(TaskMng, FinishedTasksAreReleasedOnTheMainThread) {
    auto mng = TaskMng::Create(2, 5);
    std::atomic<std::thread::id> where{};
    // The test keeps no reference of its own, so the destructor runs where the manager side lets
    // go of the last one.
    mng->AddTask(std::make_shared<DestructionProbe>(&where));
    // A default thread id stands for no thread, which here means not destroyed yet.
    ASSERT_TRUE(test::WaitUntil([&] { return where.load() != std::thread::id(); }));
    EXPECT_EQ(where.load(), std::this_thread::get_id());
    ASSERT_TRUE(WaitIdle(mng));
}

TEST(TaskMng, ADroppedManagerFinishesItsWorkClosesAndGoes) {
    auto mng = TaskMng::Create(2, 5);
    std::weak_ptr<TaskMng> weak = mng;
    Gate gate;
    auto task = test::Gated("work", gate);
    mng->AddTask(task);
    // Drops the test's only owning reference while the task is held at the gate; the weak one
    // shows how long the manager lives on.
    mng.reset();
    EXPECT_FALSE(weak.expired()); // the active period holds it
    gate.Open();
    EXPECT_TRUE(test::WaitUntil([&] { return weak.expired(); }));
    EXPECT_TRUE(task->IsFinished());
}

TEST(TaskMng, ClosesWhenIdleAndANewPostStartsANewPeriod) {
    auto mng = TaskMng::Create(2, 5);
    const int id = mng->ThreadID();
    // Numbers are given out in sequence, so the manager made next gets the following one. It is a
    // temporary and is gone after this line.
    EXPECT_EQ(TaskMng::Create(1, 5)->ThreadID(), id + 1);
    mng->AddTask(NewProbe("one"));
    // Kept for the comparison at the end: the second period must reuse these same workers, not
    // make new ones.
    const auto workers = mng->Workers();
    ASSERT_TRUE(WaitIdle(mng));
    EXPECT_FALSE(mng->IsActive());
    EXPECT_EQ(mng->RunningThreadCount(), 0);

    // Held at a gate, so the new period cannot end before it is looked at.
    Gate gate;
    auto again = test::Gated("two", gate);
    mng->AddTask(again);
    EXPECT_TRUE(mng->IsActive());
    gate.Open();
    ASSERT_TRUE(WaitIdle(mng));
    EXPECT_EQ(again->Runs(), 1);
    EXPECT_EQ(mng->Workers(), workers); // the pool is made once
    EXPECT_EQ(mng->ThreadID(), id);
}

class ManagerViewer : public ::testing::Test {
protected:
    // The expected window texts below are Japanese, so the language is fixed and does not depend
    // on the system's.
    void SetUp() override { MC::SetLanguage("ja"); }
    void TearDown() override { MC::SetLanguage(""); }
    // Time in microseconds, as the two second limit at 2e6 shows. Atomic, because the manager may
    // read it from another thread than the one that sets it.
    std::atomic<double> now{0};
    ClockFn Clock() {
        // Reads the fixture's value at each call, so a test moves the manager's time simply by
        // assigning to now.
        return [this] { return now.load(); };
    }
};

TEST_F(ManagerViewer, OpensAfterTwoSecondsAtTheBottomRightAndClosesWhenDone) {
    auto mng = TaskMng::Create(1, 5, Clock());
    mng->SetShouldShowTaskViewer(true);
    Gate gate;
    auto job = test::Gated("long job", gate);
    job->SetTaskInfo("step 1");
    job->SetProgress(30);
    mng->AddTask(job);
    ASSERT_TRUE(test::WaitUntil([&] { return job->Runs() == 1; }));

    // The task was posted at time 0, so 1.9 seconds have passed here and 2.1 at the next step, on
    // either side of the limit.
    now = 1.9e6;
    mng->Update();
    EXPECT_EQ(mng->Viewer(), nullptr);

    now = 2.1e6;
    mng->Update();
    WinTaskViewer* viewer = mng->Viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(viewer->x(), area.x() + area.width() - viewer->width() - 10);
    EXPECT_LE(viewer->y() + viewer->height(), area.y() + area.height() - 10);
    EXPECT_EQ(viewer->STTaskName(0)->text(), QStringLiteral("long job"));
    EXPECT_EQ(viewer->STTaskInfo(0)->text(), QStringLiteral("step 1"));
    EXPECT_EQ(viewer->STWait()->text(), QStringLiteral("処理待ち：なし"));

    mng->AddTask(NewProbe("queued"));
    // No Update is called in between: posting a task refreshes the waiting line by itself, from
    // none to one item.
    EXPECT_EQ(viewer->STWait()->text(), QStringLiteral("処理待ち：1項目"));

    // Becomes null when the window is destroyed. The manager forgets its viewer first and the
    // window may go a little later, so its end is waited for, and the plain pointer must not be
    // used after this.
    QPointer<WinTaskViewer> watch(viewer);
    gate.Open();
    ASSERT_TRUE(WaitIdle(mng));
    EXPECT_EQ(mng->Viewer(), nullptr);
    EXPECT_TRUE(test::WaitUntil([&] { return watch.isNull(); }));
}

TEST_F(ManagerViewer, WindowIsLeftAloneWhileTheFirstCurrentTaskIsInvisible) {
    auto mng = TaskMng::Create(1, 5, Clock());
    mng->SetShouldShowTaskViewer(true);
    now = 3e6;
    Gate gateVisible, gateHidden;
    auto visible = test::Gated("visible", gateVisible);
    auto hidden = test::Gated("hidden", gateHidden);
    hidden->SetVisible(false);

    // An invisible task alone opens no window.
    auto lone = test::Gated("lone", gateHidden);
    lone->SetVisible(false);
    mng->AddTask(lone);
    ASSERT_TRUE(test::WaitUntil([&] { return lone->Runs() == 1; }));
    mng->Update();
    EXPECT_EQ(mng->Viewer(), nullptr);
    mng->CancelAllTask();
    ASSERT_TRUE(WaitIdle(mng));

    // Moved on before posting, so the new period begins at 10 seconds; at 20 it is well past the
    // limit and the window opens.
    now = 10e6;
    mng->AddTasks({visible, hidden});
    ASSERT_TRUE(test::WaitUntil([&] { return visible->Runs() == 1; }));
    now = 20e6;
    mng->Update();
    ASSERT_NE(mng->Viewer(), nullptr);
    // The waiting count includes the invisible task, which is still queued behind the visible one.
    EXPECT_EQ(mng->Viewer()->STWait()->text(), QStringLiteral("処理待ち：1項目"));

    gateVisible.Open();
    // From here the hidden task is the current one and the queue is empty, yet the window must go
    // on showing the old name and one waiting item.
    ASSERT_TRUE(test::WaitUntil([&] { return hidden->Runs() == 1; }));
    mng->Update();
    ASSERT_NE(mng->Viewer(), nullptr); // neither closed
    EXPECT_EQ(mng->Viewer()->STTaskName(0)->text(), QStringLiteral("visible")); // nor refreshed
    EXPECT_EQ(mng->Viewer()->STWait()->text(), QStringLiteral("処理待ち：1項目"));

    gateHidden.Open();
    ASSERT_TRUE(WaitIdle(mng));
    // Leaving the window alone holds only while work goes on: the end of the period closes it,
    // even though the last task was invisible.
    EXPECT_EQ(mng->Viewer(), nullptr);
}

// Tasks that report progress and status while the main thread shows them,
// posted from several threads at once; run under ThreadSanitizer too.
TEST_F(ManagerViewer, ManyTasksFromManyThreadsAllRunOnceAndFinishOnce) {
    auto mng = TaskMng::Create(4, 5, Clock());
    mng->SetShouldShowTaskViewer(true);
    now = 1e9; // the window may open at once
    constexpr int posters = 4, perPoster = 60;
    std::atomic<int> runs{0}, finishes{0};
    std::vector<std::shared_ptr<ProbeTask>> all(posters * perPoster);
    for (size_t i = 0; i < all.size(); ++i) {
        all[i] = NewProbe(QString::number(i), [&runs](ProbeTask& self, const Variant&) {
            // Twelve steps, from 1 by nines up to 100, each giving the main thread a chance to
            // read half-changed progress and status.
            for (int p = 1; p <= 100 && !self.IsCanceled(); p += 9) {
                self.SetProgress(p);
                self.SetTaskInfo(QStringLiteral("at %1").arg(p));
                std::this_thread::yield();
            }
            runs.fetch_add(1);
            return Variant();
        });
        // Mixed priorities 0, 1 and 2 make the posts land in the middle of the queue too, not only
        // at its end.
        all[i]->SetTaskPriority(int(i % 3));
        all[i]->SetOnFinish([&finishes] { finishes.fetch_add(1); });
    }
    std::vector<std::thread> threads;
    for (int p = 0; p < posters; ++p) {
        threads.emplace_back([&, p] {
            // Each poster has its own stretch of 60: poster 3, for example, posts 180 to 239. No
            // task is posted twice.
            for (int i = 0; i < perPoster; ++i) mng->AddTask(all[size_t(p * perPoster + i)]);
        });
    }
    // Meanwhile the main thread reads what the window shows.
    test::WaitUntil([&] {
        for (const TaskRef& t : mng->GetCrTask()) {
            (void)t->GetProgress();
            (void)t->GetStates();
            (void)t->TaskName();
        }
        mng->UpdateViewer();
        return runs.load() == posters * perPoster;
    }, 60000);
    for (auto& t : threads) t.join();
    ASSERT_TRUE(WaitIdle(mng, 60000));
    // Being idle does not mean that all finish callbacks have been delivered on the main thread,
    // so the 240th is waited for.
    EXPECT_TRUE(test::WaitUntil([&] { return finishes.load() == posters * perPoster; }));
    EXPECT_EQ(runs.load(), posters * perPoster);
    for (const auto& task : all) {
        // The total alone could hide one task run twice and another left out, so each is checked
        // by itself.
        EXPECT_EQ(task->Runs(), 1);
        EXPECT_TRUE(task->IsFinished());
    }
}

} // namespace
} // namespace kavio
