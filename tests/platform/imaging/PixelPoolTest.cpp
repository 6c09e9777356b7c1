// The shared pixel pool: tiles cover every line once, small and nested jobs
// stay on the calling thread, errors come back to the caller, many callers
// at once each get their own lines, and tiles run at their caller's level.
#include "platform/imaging/PixelPool.h"

#include "support/NarrowAffinity.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/UsableCores.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kavio::imaging {
namespace {

using Limits = PixelPool::Limits;

// Runs a job and answers how often each line was done and on how many threads.
struct Coverage {
    std::vector<int> count;
    size_t threads = 0;
};
Coverage Cover(PixelPool& pool, int lines, int64_t pixelsPerLine) {
    std::vector<std::atomic<int>> count(size_t(std::max(lines, 0)));
    std::mutex mutex;
    std::set<std::thread::id> ids;
    pool.ForEachTile(lines, pixelsPerLine, [&](int from, int to) {
        {
            std::lock_guard lock(mutex);
            ids.insert(std::this_thread::get_id());
        }
        for (int i = from; i < to; ++i) count[size_t(i)].fetch_add(1);
    });
    Coverage c;
    for (auto& n : count) c.count.push_back(n.load());
    c.threads = ids.size();
    return c;
}

TEST(PixelPoolTest, EveryLineOnceWhateverTheTiling) {
    PixelPool pool(4);
    struct Row {
        const char* label;
        int lines;
        int64_t pixelsPerLine;
        Limits limits;
    };
    const Row rows[] = {
        {"one line", 1, 1 << 20, Limits{0, 0, 0}},
        {"tiny tiles", 997, 10, Limits{8, 0, 1}},
        {"tiles of three", 1000, 10, Limits{8, 0, 3}},
        {"automatic tiles", 4000, 6000, Limits{}},
        {"two threads", 513, 1000, Limits{2, 0, 7}},
        {"no lines", 0, 100, Limits{8, 0, 1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        PixelPool::ScopedLimits scope(r.limits);
        const Coverage c = Cover(pool, r.lines, r.pixelsPerLine);
        ASSERT_EQ(int(c.count.size()), r.lines);
        for (int i = 0; i < r.lines; ++i) ASSERT_EQ(c.count[size_t(i)], 1) << "line " << i;
        if (r.limits.maxThreads > 0) {
            EXPECT_LE(c.threads, size_t(r.limits.maxThreads));
        }
    }
}

TEST(PixelPoolTest, SmallJobsAndOneThreadLimitStayOnTheCaller) {
    PixelPool pool(4);
    const auto caller = std::this_thread::get_id();
    for (const Limits& limits : {Limits{}, Limits{1, 0, 1}}) {
        PixelPool::ScopedLimits scope(limits);
        int calls = 0;
        // 100 × 100 is below the default threshold; with one thread any size is.
        pool.ForEachTile(100, 100, [&](int from, int to) {
            ++calls;
            EXPECT_EQ(std::this_thread::get_id(), caller);
            EXPECT_EQ(from, 0);
            EXPECT_EQ(to, 100);
        });
        EXPECT_EQ(calls, 1);
    }
}

TEST(PixelPoolTest, NestedJobRunsInsideItsTile) {
    PixelPool pool(4);
    PixelPool::ScopedLimits scope(Limits{8, 0, 1});
    std::atomic<int> inner{0};
    pool.ForEachTile(16, 1, [&](int, int) {
        // Limits are per thread: the nested call must not wait for the pool.
        const auto me = std::this_thread::get_id();
        pool.ForEachTile(64, 1 << 20, [&](int from, int to) {
            EXPECT_EQ(std::this_thread::get_id(), me);
            inner.fetch_add(to - from);
        });
    });
    EXPECT_EQ(inner.load(), 16 * 64);
}

TEST(PixelPoolTest, ErrorOfATileReachesTheCallerAfterTheOthers) {
    PixelPool pool(4);
    PixelPool::ScopedLimits scope(Limits{8, 0, 1});
    std::atomic<int> running{0};
    EXPECT_THROW(pool.ForEachTile(200, 1,
                                  [&](int from, int) {
                                      running.fetch_add(1);
                                      if (from == 5) {
                                          running.fetch_sub(1);
                                          throw std::runtime_error("tile 5");
                                      }
                                      std::this_thread::sleep_for(std::chrono::microseconds(50));
                                      running.fetch_sub(1);
                                  }),
                 std::runtime_error);
    // Nothing of the job is still running when the caller gets the error.
    EXPECT_EQ(running.load(), 0);
    // The pool works on after a failed job.
    EXPECT_EQ(Cover(pool, 50, 1).count, std::vector<int>(50, 1));
}

TEST(PixelPoolTest, ManyCallersAtOnce) {
    PixelPool pool(3);
    std::vector<std::thread> callers;
    std::atomic<int> bad{0};
    for (int t = 0; t < 6; ++t) {
        callers.emplace_back([&, t] {
            PixelPool::ScopedLimits scope(Limits{4, 0, 1 + t});
            for (int round = 0; round < 20; ++round) {
                const Coverage c = Cover(pool, 300 + t, 1);
                for (int n : c.count)
                    if (n != 1) bad.fetch_add(1);
            }
        });
    }
    for (auto& c : callers) c.join();
    EXPECT_EQ(bad.load(), 0);
}

// Tiles run at their caller's level. The user waits for a caller at the
// main thread's level (an edit, a preview being dragged): on a machine that
// other programs keep busy its tiles would take many times as long below
// it. A caller below it (thumbnails, prefetch) keeps its tiles below, off
// the cores of the work that is waited for.
TEST(PixelPoolTest, TilesRunAtTheirCallersLevel) {
    const int main = MainThreadNice(), below = std::min(19, main + kBackgroundNice);
    using Body = std::function<void()>;
    using Start = std::thread (*)(Body);
    const struct {
        const char* caller;
        Start start; // null: the test's main thread calls
        int nice;
    } cases[] = {
        {"a background worker", [](Body body) { return StartBackgroundThread("pool-test-bg", body); }, below},
        {"a waited-for worker", [](Body body) { return StartThread("pool-test-fg", body); }, main},
        {"the main thread", nullptr, main},
    };
    PixelPool pool(2);
    for (const auto& c : cases) {
        std::mutex mutex;
        std::set<int> nices;
        std::set<pid_t> threads;
        const auto call = [&] {
            PixelPool::ScopedLimits scope(Limits{3, 0, 1});
            pool.ForEachTile(200, 1, [&](int, int) {
                {
                    std::lock_guard lock(mutex);
                    nices.insert(NiceOfThread());
                    threads.insert(gettid());
                }
                std::this_thread::sleep_for(std::chrono::microseconds(500)); // room for the pool's threads to join in
            });
        };
        if (c.start) {
            c.start(call).join();
        } else {
            call();
        }
        EXPECT_EQ(nices, std::set<int>{c.nice}) << c.caller;
        EXPECT_GT(threads.size(), 1u) << c.caller << ": the pool's threads took no tile";
    }
}

TEST(PixelPoolTest, SharedPoolHasOneThreadPerUsableCore) {
    // A process allowed two cores of many (taskset, a container's limit)
    // runs two threads, not one per core of the machine. (The child runs
    // this test from its start: nothing before this may make the pool.)
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const int kept = test::NarrowAffinity(2);
            _exit(kept >= 1 && PixelPool::Shared().ThreadCount() == kept ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(PixelPool::Shared().ThreadCount(), UsableCores());
}

} // namespace
} // namespace kavio::imaging
