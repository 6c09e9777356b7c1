#include "model/ParallelWork.h"

#include "core/threads/UsableCores.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace kavio::ParallelWork {

namespace {

// Calls body(t) for every t in 0..threads-1 (threads > 0), each on a thread
// of its own (the calling thread takes 0), and returns when all are done;
// then raises again the exception of the lowest t that threw.
void OnThreads(size_t threads, const std::function<void(size_t t)>& body) {
    std::vector<std::exception_ptr> errors(threads);
    auto run = [&](size_t t) {
        try {
            body(t);
        } catch (...) {
            errors[t] = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(run, t);
    run(0);
    for (std::thread& th : pool) th.join();
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
}

} // namespace

size_t Threads() { return std::clamp<size_t>(size_t(UsableCores()), 1, 8); }

void ForRanges(size_t count, const std::function<void(size_t from, size_t to)>& work) {
    const size_t threads = count < kParallelFrom ? 1 : Threads();
    if (threads <= 1) {
        if (count > 0) work(0, count);
        return;
    }
    // The threads take small ranges in turn rather than one share each: on a
    // busy machine a thread that gets no processor for a while then holds up
    // only the range it took, and the others do the rest.
    const size_t chunk = std::max<size_t>(256, count / (threads * 16));
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    OnThreads(threads, [&](size_t) {
        try {
            while (!failed.load(std::memory_order_relaxed)) {
                const size_t from = next.fetch_add(chunk, std::memory_order_relaxed);
                if (from >= count) break;
                work(from, std::min(count, from + chunk));
            }
        } catch (...) {
            failed.store(true, std::memory_order_relaxed);
            throw;
        }
    });
}

void ForBlocks(size_t blocks, const std::function<void(size_t block)>& work) {
    if (blocks > 0) OnThreads(blocks, work);
}

} // namespace kavio::ParallelWork
