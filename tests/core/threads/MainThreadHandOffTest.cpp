/*
 * Checks handing work to the main thread: posted, waited for, given up after a time limit, and
 * failing with an exception. The tests themselves run on the main thread, so a worker's call is
 * served only while the test processes events in WaitUntil or ProcessPending. Workers therefore
 * set a flag that is awaited before join; joining first would block the thread that has to do the
 * work.
 */
#include "core/threads/MainThreadCallbackExecutor.h"
#include "runtime/RuntimeException.h"
#include "support/TestSupport.h"

#include <QtCore/QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using namespace kavio;

TEST(MainThreadHandOff, PostNeverRunsInsideTheCall) {
    bool ran = false;
    MainThreadCallbackExecutor::Post([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(test::WaitUntil([&] { return ran; }));
}

TEST(MainThreadHandOff, CallFromWorkerReturnsValueComputedOnMainThread) {
    std::atomic<bool> onMain{false};
    Variant result;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        result = MainThreadCallbackExecutor::Call<Variant>([&] {
                     onMain = MainThreadCallbackExecutor::IsMainThread();
                     return Variant(42);
                 }).value_or(Variant());
        finished = true;
    });
    EXPECT_TRUE(test::WaitUntil([&] { return finished.load(); }));
    worker.join();
    EXPECT_TRUE(onMain);
    EXPECT_EQ(result.IntegerValue(), 42);
    // On the main thread it runs at once.
    EXPECT_EQ(MainThreadCallbackExecutor::Call<QString>([] { return QStringLiteral("now"); }), QStringLiteral("now"));
}

TEST(MainThreadHandOff, CallThatTimesOutAnswersNothingAndNeverRuns) {
    // The main thread is busy (it waits for the worker), so the call cannot
    // begin within its time.
    std::atomic<bool> ran{false};
    // Starts with a value, so an empty answer can only come from the call.
    std::optional<int> answer = 1;
    std::thread worker([&] {
        answer = MainThreadCallbackExecutor::Call<int>(
            [&] {
                ran = true;
                return 2;
            },
            std::chrono::milliseconds(30));
    });
    worker.join();
    EXPECT_FALSE(answer.has_value());
    // Gives the abandoned work its chance to run. It must not, because its caller has already gone
    // on without it.
    MainThreadCallbackExecutor::ProcessPending();
    EXPECT_FALSE(ran);
}

TEST(MainThreadHandOff, CallRaisesTheErrorOfItsWorkInTheCaller) {
    std::atomic<bool> finished{false};
    QString caught;
    std::thread worker([&] {
        try {
            // Thrown on the main thread and raised again in the worker, where it must be caught:
            // an exception leaving a thread function ends the process.
            MainThreadCallbackExecutor::Call<int>([]() -> int { throw RuntimeException(QStringLiteral("no icon")); });
        } catch (const RuntimeException& e) {
            caught = e.Message();
        }
        finished = true;
    });
    EXPECT_TRUE(test::WaitUntil([&] { return finished.load(); }));
    worker.join();
    EXPECT_EQ(caught, QStringLiteral("no icon"));
}
