#include "core/threads/MainThreadCallbackExecutor.h"
#include "support/TestSupport.h"

#include <QtCore/QThread>
#include <gtest/gtest.h>
#include <atomic>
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
        result = MainThreadCallbackExecutor::Call([&] {
            onMain = MainThreadCallbackExecutor::IsMainThread();
            return Variant(42);
        });
        finished = true;
    });
    EXPECT_TRUE(test::WaitUntil([&] { return finished.load(); }));
    worker.join();
    EXPECT_TRUE(onMain);
    EXPECT_EQ(result.IntegerValue(), 42);
    // On the main thread it runs at once.
    EXPECT_EQ(MainThreadCallbackExecutor::Call([] { return Variant("now"); }).StringValue(), "now");
}
