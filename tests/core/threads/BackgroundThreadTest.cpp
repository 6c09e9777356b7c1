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

// A preview the user drags a control for (a filter window's) is computed
// at the main thread's level; a slideshow's frames below it.
TEST(BackgroundThread, APreviewTheUserWaitsForKeepsTheMainThreadsLevel) {
    const struct {
        PreviewWorker::Priority priority;
        int nice;
    } cases[] = {{PreviewWorker::Priority::kUserWaits, MainThreadNice()},
                 {PreviewWorker::Priority::kBackground, Expected()}};
    for (const auto& c : cases) {
        PreviewWorker worker(c.priority);
        std::atomic<int> nice{-100};
        worker.Request([&](PreviewStop&) -> PreviewWorker::Show {
            nice = NiceOfThread();
            return nullptr;
        });
        ASSERT_TRUE(WaitUntil([&] { return nice.load() != -100; }));
        EXPECT_EQ(nice.load(), c.nice);
    }
}

// A thread for work its starter waits for keeps the starter's level, under
// its name; EnterForeground leaves such a thread where it is and tells
// whether a lowered one could come back (it cannot without privileges).
TEST(BackgroundThread, AThreadSomeoneWaitsForKeepsItsStartersLevel) {
    int fromMain = -100, fromBelow = -100;
    std::string name;
    bool stays = false;
    StartThread("kavio-waited", [&] {
        fromMain = NiceOfThread();
        name = ThreadName();
        stays = EnterForeground(nullptr);
    }).join();
    StartBackgroundThread("below", [&] { StartThread(nullptr, [&] { fromBelow = NiceOfThread(); }).join(); }).join();
    EXPECT_EQ(fromMain, MainThreadNice());
    EXPECT_EQ(name, "kavio-waited");
    EXPECT_TRUE(stays);
    EXPECT_EQ(fromBelow, Expected());
}

} // namespace
} // namespace kavio::test
