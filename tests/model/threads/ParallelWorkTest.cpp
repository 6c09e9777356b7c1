#include "model/ParallelWork.h"

#include "core/threads/BackgroundThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>

namespace kavio {
namespace {

// The sort of big listings must give exactly std::stable_sort's order: ties
// (here many, the keys taking 50 values) stay in the order they came in.
TEST(ParallelWorkTest, StableSortGivesStdStableSortsOrderAtEverySize) {
    std::mt19937 random(7);
    for (size_t n : {size_t(0), size_t(1), size_t(2047), size_t(2048), size_t(2049), size_t(100003)}) {
        SCOPED_TRACE(n);
        std::vector<std::pair<int, size_t>> list(n);
        for (size_t i = 0; i < n; ++i) list[i] = {int(random() % 50), i};
        const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
        std::vector<std::pair<int, size_t>> expected = list;
        std::stable_sort(expected.begin(), expected.end(), byKey);
        ParallelWork::StableSort(list, byKey);
        EXPECT_EQ(list, expected);
    }
}

// Every item falls in exactly one range, short lists (on the calling thread)
// and long ones alike; a failing range's exception comes out only once every
// range under way has finished.
TEST(ParallelWorkTest, ForRangesCoversEveryItemOnceAndRaisesAFailureAfterTheRangesUnderWay) {
    for (size_t n : {size_t(0), size_t(1), ParallelWork::kParallelFrom - 1, size_t(100003)}) {
        SCOPED_TRACE(n);
        std::vector<std::atomic<int>> seen(n);
        ParallelWork::ForRanges(n, [&](size_t from, size_t to) {
            ASSERT_LT(from, to);
            ASSERT_LE(to, n);
            for (size_t i = from; i < to; ++i) ++seen[i];
        });
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(seen[i].load(), 1) << "item " << i;
    }

    std::atomic<int> underWay{0};
    try {
        ParallelWork::ForRanges(100000, [&](size_t from, size_t to) {
            ++underWay;
            if (from <= 50000 && 50000 < to) {
                --underWay;
                throw std::runtime_error("item 50000");
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            --underWay;
        });
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "item 50000");
        EXPECT_EQ(underWay.load(), 0);
    }
}

// The check that spares a re-sort: one pair out of order anywhere, the
// first, the last or one at a range's edge, makes the list unsorted.
TEST(ParallelWorkTest, IsSortedFindsAnyPairOutOfOrder) {
    for (size_t n : {size_t(0), size_t(1), size_t(100), size_t(2047), size_t(2048), size_t(100003)}) {
        SCOPED_TRACE(n);
        std::vector<int> list(n);
        for (size_t i = 0; i < n; ++i) list[i] = int(i / 3); // ties count as in order
        const auto less = [](int a, int b) { return a < b; };
        EXPECT_TRUE(ParallelWork::IsSorted(list, less));
        if (n < 2) continue;
        for (size_t at : {size_t(0), n / 2, size_t(256), n - 2}) {
            if (at + 1 >= n) continue;
            SCOPED_TRACE(at);
            std::vector<int> swapped = list;
            swapped[at] = swapped[at + 1] + 1;
            EXPECT_FALSE(ParallelWork::IsSorted(swapped, less));
        }
    }
}

TEST(ParallelWorkTest, ForBlocksRunsEveryBlockOnceAndRaisesAFailureAfterAllFinished) {
    std::vector<std::atomic<int>> runs(8);
    ParallelWork::ForBlocks(runs.size(), [&](size_t b) { ++runs[b]; });
    for (const auto& r : runs) EXPECT_EQ(r.load(), 1);

    std::atomic<int> finished{0};
    EXPECT_THROW(ParallelWork::ForBlocks(4,
                                         [&](size_t b) {
                                             if (b == 2) throw std::runtime_error("block 2");
                                             ++finished;
                                         }),
                 std::runtime_error);
    EXPECT_EQ(finished.load(), 3);
}

// The helpers of a long list run at their caller's priority, since the
// caller waits for them: below the main thread under background work, and
// at the main thread's own level when the main thread lists a folder (a
// busy machine would otherwise hold the window on helpers ranked below it).
TEST(ParallelWorkTest, HelpersRunAtTheirCallersPriority) {
    if (ParallelWork::Threads() < 2) GTEST_SKIP() << "one usable core: no helpers";
    const auto helperNices = [] {
        std::mutex mutex;
        std::set<int> nices;
        const pid_t caller = gettid();
        ParallelWork::ForBlocks(ParallelWork::Threads(), [&](size_t) {
            if (gettid() == caller) return;
            std::lock_guard lock(mutex);
            nices.insert(NiceOfThread());
        });
        return nices;
    };
    EXPECT_EQ(helperNices(), std::set<int>{MainThreadNice()});
    std::set<int> underBackground;
    StartBackgroundThread("test-caller", [&] { underBackground = helperNices(); }).join();
    EXPECT_EQ(underBackground, std::set<int>{std::min(19, MainThreadNice() + kBackgroundNice)});
}

} // namespace
} // namespace kavio
