// Background threads run below the main thread: the helper every worker
// starts through, and the preview worker (filter previews, slideshow
// frames) as one of its users.
#include "core/threads/BackgroundThread.h"
#include "core/threads/PreviewWorker.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kavio::test {
namespace {

// The nice value a background thread gets, `extra` steps further down.
int Expected(int extra = 0) { return std::min(19, MainThreadNice() + kBackgroundNice + extra); }

std::string ThreadName() {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

TEST(BackgroundThread, StartsBelowTheMainThreadUnderItsName) {
    int nice = -100;
    std::string name;
    StartBackgroundThread("kavio-test-a-long-name", [&] {
        nice = NiceOfThread();
        name = ThreadName();
    }).join();
    EXPECT_EQ(nice, Expected());
    EXPECT_GT(nice, MainThreadNice()) << "the main thread runs at nice " << MainThreadNice();
    EXPECT_EQ(name, "kavio-test-a-lo"); // 15 bytes: what the kernel keeps
}

// The main thread is never lowered; a thread already lower stays where it
// is (raising needs privileges a desktop program lacks), and the value
// stops at 19.
TEST(BackgroundThread, NeverLowersTheMainThreadNorRaisesAThread) {
    const int mainNice = NiceOfThread();
    EnterBackground("main?");
    EXPECT_EQ(NiceOfThread(), mainNice);
    EXPECT_EQ(MainThreadNice(), mainNice);

    int lowest = -100, further = -100;
    std::thread([&] {
        setpriority(PRIO_PROCESS, id_t(gettid()), 19);
        EnterBackground(nullptr);
        lowest = NiceOfThread();
    }).join();
    std::thread([&] {
        EnterBackground(nullptr, 40);
        further = NiceOfThread();
    }).join();
    EXPECT_EQ(lowest, 19);
    EXPECT_EQ(further, 19);
}

// A computation of the preview worker (a filter window's preview, a
// slideshow's frames) runs below the main thread, which only shows.
TEST(BackgroundThread, PreviewComputationsRunBelowTheMainThread) {
    PreviewWorker worker;
    std::atomic<int> nice{-100};
    worker.Request([&](PreviewStop&) -> PreviewWorker::Show {
        nice = NiceOfThread();
        return nullptr;
    });
    ASSERT_TRUE(WaitUntil([&] { return nice.load() != -100; }));
    EXPECT_EQ(nice.load(), Expected());
}

} // namespace
} // namespace kavio::test
