#include "model/ParallelWork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <stdexcept>
#include <utility>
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

} // namespace
} // namespace kavio
