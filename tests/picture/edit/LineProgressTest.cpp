#include "picture/edit/LineProgress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace kavio {
namespace {

// Two threads race: the first wins the exchange for 50 % and is slow to
// report it; the second takes 100 % meanwhile. The reporter must never see
// the value fall back, or a progress bar ends short of the last row.
TEST(LineProgressTest, AReportNeverStepsBackWhenASlowerThreadReportsLate) {
    std::atomic<bool> cancel{false};
    std::mutex seenLock;
    std::vector<int> seen;
    std::atomic<bool> firstInside{false};
    LineProgress progress(
        [&](int percent) {
            if (percent == 50) {
                firstInside = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            std::lock_guard lock(seenLock);
            seen.push_back(percent);
        },
        cancel, 0, 1, 2, true);

    std::thread slow([&] { EXPECT_TRUE(progress.Next()); });
    while (!firstInside) std::this_thread::yield();
    std::thread fast([&] { EXPECT_TRUE(progress.Next()); });
    slow.join();
    fast.join();

    ASSERT_FALSE(seen.empty());
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
    EXPECT_EQ(seen.back(), 100);
}

TEST(LineProgressTest, CountsLinesAndAnswersTheCancelFlag) {
    std::atomic<bool> cancel{false};
    std::vector<int> seen;
    LineProgress rows([&](int p) { seen.push_back(p); }, cancel, 0, 1, 3, false);
    EXPECT_TRUE(rows.Next());
    EXPECT_TRUE(rows.Next());
    cancel = true;
    EXPECT_FALSE(rows.Next());
    EXPECT_EQ(seen, (std::vector<int>{0, 33, 66}));
}

} // namespace
} // namespace kavio
