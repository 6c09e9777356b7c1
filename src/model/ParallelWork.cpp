#include "model/ParallelWork.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace kavio::ParallelWork {

void ForRanges(size_t count, const std::function<void(size_t from, size_t to)>& work) {
    const size_t threads =
        count < kParallelFrom ? 1 : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    if (threads <= 1) {
        if (count > 0) work(0, count);
        return;
    }
    const size_t chunk = (count + threads - 1) / threads;
    std::vector<std::exception_ptr> errors(threads);
    std::vector<std::thread> pool;
    auto run = [&](size_t t) {
        const size_t from = t * chunk, to = std::min(count, from + chunk);
        if (from >= to) return;
        try {
            work(from, to);
        } catch (...) {
            errors[t] = std::current_exception();
        }
    };
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(run, t);
    run(0);
    for (std::thread& th : pool) th.join();
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
}

} // namespace kavio::ParallelWork
