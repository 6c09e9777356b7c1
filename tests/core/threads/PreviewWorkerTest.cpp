// The preview worker: the latest request only (a running computation is
// stopped and its result dropped, waiting ones are replaced, never queued),
// shows on the main thread, a stop that ends a computation early, failures
// logged, nothing shown after Close, and Close never held up by a
// computation that goes on.
#include "core/threads/MainThreadCallbackExecutor.h"
#include "core/threads/PreviewWorker.h"
#include "support/DevLogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <mutex>
#include <thread>
#include <vector>

namespace kavio::test {
namespace {

// A computation that records that it started, then waits until it is let
// go (or, when it heeds its stop, stopped), and shows its number unless it
// was stopped.
struct Gate {
    std::atomic<bool> open{false};
    std::mutex mutex;
    std::vector<int> started; // worker thread
    std::vector<int> shown;   // main thread
    std::atomic<int> onMainThread{0};

    PreviewWorker::Job Job(int number, bool heedStop = true) {
        return [this, number, heedStop](PreviewStop& stop) -> PreviewWorker::Show {
            {
                const std::lock_guard lock(mutex);
                started.push_back(number);
            }
            while (!open.load() && !(heedStop && stop.Requested())) std::this_thread::yield();
            if (stop.Requested()) return nullptr;
            return [this, number] {
                if (MainThreadCallbackExecutor::IsMainThread()) ++onMainThread;
                shown.push_back(number);
            };
        };
    }
    std::vector<int> Started() {
        const std::lock_guard lock(mutex);
        return started;
    }
};

TEST(PreviewWorker, ARequestStopsTheRunningOneAndReplacesTheWaitingOne) {
    PreviewWorker worker;
    Gate gate;
    // 1 is in a step that does not look at its stop (a tile under way).
    EXPECT_EQ(worker.Request(gate.Job(1, false)), 1u);
    ASSERT_TRUE(WaitUntil([&] { return gate.Started().size() == 1; }));
    // While 1 runs (the main thread is free: these return at once), 2 and 3
    // come; 1 is stopped, 2 never runs, 3 runs and is shown.
    EXPECT_EQ(worker.Request(gate.Job(2)), 2u);
    EXPECT_EQ(worker.Request(gate.Job(3)), 3u);
    EXPECT_TRUE(worker.Busy());
    gate.open = true;
    ASSERT_TRUE(WaitUntil([&] { return !worker.Busy(); }));
    EXPECT_EQ(gate.Started(), std::vector<int>({1, 3}));
    EXPECT_EQ(gate.shown, std::vector<int>({3}));
    EXPECT_EQ(gate.onMainThread.load(), 1);
    EXPECT_EQ(worker.Generation(), 3u);
}

// A result that finished but whose show has not run yet when a newer request
// comes is dropped too: the window never shows an older preview after a newer
// one was asked for.
TEST(PreviewWorker, AFinishedResultIsDroppedWhenANewerRequestCameBeforeItsShow) {
    PreviewWorker worker;
    std::atomic<int> finished{0};
    std::vector<int> shown;
    auto job = [&](int number) {
        return [&, number](PreviewStop&) -> PreviewWorker::Show {
            ++finished;
            return [&shown, number] { shown.push_back(number); };
        };
    };
    worker.Request(job(1));
    // The main thread does not turn its loop: 1's show waits in the queue.
    while (finished.load() < 1) std::this_thread::yield();
    worker.Request(job(2));
    ASSERT_TRUE(WaitUntil([&] { return !worker.Busy(); }));
    EXPECT_EQ(shown, std::vector<int>({2}));
}

TEST(PreviewWorker, TheStopHookRunsOnceAlsoWhenSetAfterTheStop) {
    PreviewStop stop;
    int calls = 0;
    stop.OnStop([&] { ++calls; });
    stop.Raise();
    stop.Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(stop.Requested());
    PreviewStop late;
    late.Raise();
    late.OnStop([&] { ++calls; });
    EXPECT_EQ(calls, 2);
    // Cleared before the stop: nothing runs.
    PreviewStop cleared;
    cleared.OnStop([&] { ++calls; });
    cleared.OnStop(nullptr);
    cleared.Raise();
    EXPECT_EQ(calls, 2);
}

TEST(PreviewWorker, AFailedComputationIsLoggedAndSettles) {
    const DevLogCapture log;
    PreviewWorker worker;
    worker.Request([](PreviewStop&) -> PreviewWorker::Show { throw std::runtime_error("no pixels"); });
    ASSERT_TRUE(WaitUntil([&] { return !worker.Busy(); }));
    EXPECT_TRUE(WaitUntil([&] {
        const QStringList rows = log.Rows();
        return std::any_of(rows.begin(), rows.end(), [](const QString& row) {
            return row.startsWith(QStringLiteral("PreviewWorker|")) && row.contains(QStringLiteral("no pixels"));
        });
    }));
    // The worker goes on.
    bool shown = false;
    worker.Request([&](PreviewStop&) -> PreviewWorker::Show { return [&] { shown = true; }; });
    EXPECT_TRUE(WaitUntil([&] { return shown; }));
}

TEST(PreviewWorker, CloseStopsTheRunningOneAndShowsNothingAfter) {
    Gate gate;
    bool lateShown = false;
    {
        PreviewWorker worker;
        worker.Request(gate.Job(1));
        ASSERT_TRUE(WaitUntil([&] { return gate.Started().size() == 1; }));
        worker.Close();
        EXPECT_FALSE(worker.Busy());
        EXPECT_EQ(worker.Request(gate.Job(2)), 0u);
    }
    {
        // A show already waiting for the main thread when the worker closes.
        PreviewWorker worker;
        std::atomic<bool> finished{false};
        worker.Request([&](PreviewStop&) -> PreviewWorker::Show {
            finished = true;
            return [&] { lateShown = true; };
        });
        while (!finished.load()) std::this_thread::yield();
        worker.Close();
    }
    MainThreadCallbackExecutor::ProcessPending();
    EXPECT_FALSE(lateShown);
    EXPECT_TRUE(gate.shown.empty());
    EXPECT_EQ(gate.Started(), std::vector<int>({1}));
}

// A computation that does not look at its stop does not hold the main
// thread: Close returns while it still runs, and it ends on its own.
TEST(PreviewWorker, CloseDoesNotWaitForAComputationThatGoesOn) {
    std::atomic<bool> open{false};
    std::atomic<bool> ended{false};
    bool shown = false;
    {
        PreviewWorker worker;
        std::atomic<bool> started{false};
        worker.Request([&open, &ended, &started, &shown](PreviewStop&) -> PreviewWorker::Show {
            started = true;
            while (!open.load()) std::this_thread::yield();
            ended = true;
            return [&shown] { shown = true; };
        });
        while (!started.load()) std::this_thread::yield();
        worker.Close();
        EXPECT_FALSE(ended.load()) << "Close returned while the computation ran";
    }
    open = true;
    EXPECT_TRUE(WaitUntil([&] { return ended.load(); }));
    WaitUntil([] { return false; }, 50);
    EXPECT_FALSE(shown);
}

} // namespace
} // namespace kavio::test
