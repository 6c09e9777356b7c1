// Splits work over the items of a big list across a few threads: the file
// model reads one fact per item of folders of a hundred thousand items, and
// such reads wait on the file system far more than they compute.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

namespace kavio::ParallelWork {

// Lists shorter than this are done on the calling thread.
constexpr size_t kParallelFrom = 2048;

// The threads a long list is split over: one per core this process may use
// (UsableCores), at most eight. They start at the priority of the thread
// that calls, as every new thread does on Linux, since it waits for them:
// under a background task they are background work, and the main thread
// listing a folder is not held by helpers ranked below it (see
// core/threads/BackgroundThread.h).
size_t Threads();

// Calls work(from, to) over consecutive ranges covering 0..count, on
// Threads() threads for long lists (the calling thread among them), and
// returns when all are done. Ranges are handed out in turn, so one thread may do
// several. After a range throws no further range starts; the exception is
// raised again here once the ranges under way have finished.
void ForRanges(size_t count, const std::function<void(size_t from, size_t to)>& work);

// Calls work(block) for every block 0..blocks-1 at once, each on a thread of
// its own (the calling thread takes block 0), and returns when all are done.
// An exception of a block is raised again here once every block finished.
void ForBlocks(size_t blocks, const std::function<void(size_t block)>& work);

// std::stable_sort, for long lists on Threads() threads: blocks are sorted
// side by side, then merged pairwise (the merges of one round side by side too).
// Equal elements keep their order, as with std::stable_sort.
template <class T, class Less>
void StableSort(std::vector<T>& list, Less less) {
    const size_t n = list.size();
    if (n < kParallelFrom) {
        std::stable_sort(list.begin(), list.end(), less);
        return;
    }
    const size_t blocks = Threads();
    const size_t per = (n + blocks - 1) / blocks;
    const auto at = [&](size_t block) { return list.begin() + std::ptrdiff_t(std::min(n, block * per)); };
    ForBlocks(blocks, [&](size_t b) { std::stable_sort(at(b), at(b + 1), less); });
    for (size_t width = 1; width < blocks; width *= 2) {
        ForBlocks((blocks + 2 * width - 1) / (2 * width), [&](size_t m) {
            const size_t lo = m * 2 * width;
            std::inplace_merge(at(lo), at(std::min(blocks, lo + width)), at(std::min(blocks, lo + 2 * width)), less);
        });
    }
}

// std::is_sorted, for long lists on several threads (a list sorted already
// is the common case of a re-sort, and its check costs one comparison per
// element). Stops early once any thread met a pair out of order.
template <class T, class Less>
bool IsSorted(const std::vector<T>& list, Less less) {
    const size_t n = list.size();
    if (n < kParallelFrom) return std::is_sorted(list.begin(), list.end(), less);
    std::atomic<bool> sorted{true};
    ForRanges(n - 1, [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            if (less(list[i + 1], list[i])) {
                sorted.store(false, std::memory_order_relaxed);
                return;
            }
            if ((i & 255) == 0 && !sorted.load(std::memory_order_relaxed)) return;
        }
    });
    return sorted.load();
}

} // namespace kavio::ParallelWork
