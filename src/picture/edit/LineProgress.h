// LineProgress: the progress and cancel test of one pixel pass over lines
// (rows, or columns for a column pass) that may run on several pixel-pool
// threads at once. Before each line the pass calls Next(): it counts the line,
// reports trunc(done ÷ total × 100) when that is higher than anything
// reported so far, and answers false once the cancel flag is up.
//
// done = base + (lines started before this one + 1) × perLine when the
// current line is counted (the reflect passes), or without the + 1 (the turn
// counts the lines already done). On one thread the values come in the order
// of the lines; on many, the highest so far wins, and the reports themselves
// never step back: a thread that lost the race to a higher value drops its
// own (at most 101 reports take the lock, so the pass does not wait on it).
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>

namespace kavio {

class LineProgress {
public:
    LineProgress(std::function<void(int)> report, const std::atomic<bool>& cancel, int64_t base, int64_t perLine,
                 int64_t total, bool countCurrent)
        : report_(std::move(report)), cancel_(cancel), base_(base), perLine_(perLine), total_(total),
          countCurrent_(countCurrent) {}

    bool Next() {
        const int64_t started = started_.fetch_add(1, std::memory_order_relaxed) + (countCurrent_ ? 1 : 0);
        const int64_t done = base_ + started * perLine_;
        const int percent = total_ > 0 ? int(std::trunc(double(done) / double(total_) * 100.0)) : 100;
        int last = reported_.load(std::memory_order_relaxed);
        while (percent > last) {
            if (reported_.compare_exchange_weak(last, percent, std::memory_order_relaxed)) {
                // Another thread may have raised the value and reported it
                // between our exchange and here: only the highest goes out.
                std::lock_guard lock(reportLock_);
                if (percent > sent_) {
                    sent_ = percent;
                    report_(percent);
                }
                break;
            }
        }
        return !cancel_.load(std::memory_order_acquire);
    }

private:
    const std::function<void(int)> report_;
    const std::atomic<bool>& cancel_;
    const int64_t base_, perLine_, total_;
    const bool countCurrent_;
    std::atomic<int64_t> started_{0};
    std::atomic<int> reported_{-1};
    std::mutex reportLock_;
    int sent_ = -1; // guarded by reportLock_
};

} // namespace kavio
