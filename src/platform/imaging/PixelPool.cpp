#include "platform/imaging/PixelPool.h"

#include "core/threads/BackgroundThread.h"
#include "core/threads/UsableCores.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kavio::imaging {

namespace {

thread_local PixelPool::Limits tLimits;
// Set while the thread runs a tile: a job given from inside one runs inline.
thread_local bool tInTile = false;

int Cores() { return UsableCores(); }

// One ForEachTile call: its tiles are claimed by number.
struct Job {
    const PixelPool::Work* work = nullptr;
    int lines = 0;
    int linesPerTile = 1;
    int tiles = 0;
    int maxParticipants = 1;
    std::atomic<int> nextTile{0};
    std::atomic<int> participants{1}; // the caller
    std::atomic<bool> stop{false};

    std::mutex mutex; // guards the members below
    std::condition_variable finished;
    int tilesDone = 0;
    std::exception_ptr error;

    bool Joinable() const {
        return nextTile.load(std::memory_order_relaxed) < tiles && !stop.load(std::memory_order_relaxed) &&
               participants.load(std::memory_order_relaxed) < maxParticipants;
    }

    // Claims and runs tiles until none is left.
    void RunTiles() {
        const bool wasInTile = tInTile;
        tInTile = true;
        for (;;) {
            const int tile = nextTile.fetch_add(1, std::memory_order_relaxed);
            if (tile >= tiles) break;
            if (!stop.load(std::memory_order_acquire)) {
                const int from = tile * linesPerTile;
                const int to = std::min(lines, from + linesPerTile);
                try {
                    (*work)(from, to);
                } catch (...) {
                    stop.store(true, std::memory_order_release);
                    std::lock_guard lock(mutex);
                    if (!error) error = std::current_exception();
                }
            }
            std::lock_guard lock(mutex);
            if (++tilesDone == tiles) finished.notify_all();
        }
        tInTile = wasInTile;
    }
};

// The threads of one level and the jobs given to them.
struct Crew {
    std::mutex mutex; // guards queue and shutdown
    std::condition_variable wake;
    std::deque<std::shared_ptr<Job>> queue;
    bool shutdown = false;
    std::vector<std::thread> threads;

    std::shared_ptr<Job> TakeJoinable() {
        for (const auto& job : queue) {
            if (!job->Joinable()) continue;
            job->participants.fetch_add(1, std::memory_order_relaxed);
            return job;
        }
        return nullptr;
    }

    void Remove(const std::shared_ptr<Job>& job) {
        std::lock_guard lock(mutex);
        const auto it = std::find(queue.begin(), queue.end(), job);
        if (it != queue.end()) queue.erase(it);
    }

    void Loop() {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return shutdown || (job = TakeJoinable()) != nullptr; });
                if (!job) return; // shut down
            }
            job->RunTiles();
            job->participants.fetch_sub(1, std::memory_order_relaxed);
            Remove(job);
        }
    }

    // Runs the job's tiles on the crew's threads and the caller's, and
    // returns when all are done.
    void Run(const std::shared_ptr<Job>& job) {
        {
            std::lock_guard lock(mutex);
            queue.push_back(job);
        }
        wake.notify_all();
        job->RunTiles();
        Remove(job);
        std::unique_lock lock(job->mutex);
        job->finished.wait(lock, [&] { return job->tilesDone == job->tiles; });
    }

    void Stop() {
        {
            std::lock_guard lock(mutex);
            shutdown = true;
        }
        wake.notify_all();
        for (std::thread& t : threads) t.join();
    }
};

} // namespace

// Work the user waits for and work nobody waits on have threads of their
// own, since a thread once below the main thread's level cannot be raised
// again. The background crew is made with the pool; the waited-for crew by
// the first caller at the main thread's level, whose level its threads
// keep (a thread starts at the level of the thread that starts it).
struct PixelPool::Impl {
    int size = 1;
    Crew background;
    std::once_flag waitedMade;
    Crew waited;

    Crew& WaitedCrew() {
        std::call_once(waitedMade, [&] {
            for (int i = 0; i < size; ++i)
                waited.threads.push_back(StartThread("kavio-pixels-fg", [this] { waited.Loop(); }));
        });
        return waited;
    }
};

PixelPool& PixelPool::Shared() {
    // Never destroyed: a preview's thread that is still finishing a render
    // when the program ends may reach the pool while the exit handlers run
    // (it is joined only then), and would read a pool already freed.
    static PixelPool* const pool = new PixelPool(Cores());
    return *pool;
}

PixelPool::PixelPool(int threads) : impl_(new Impl) {
    impl_->size = std::max(1, threads);
    for (int i = 0; i < impl_->size; ++i)
        impl_->background.threads.push_back(
            StartBackgroundThread("kavio-pixels", [this] { impl_->background.Loop(); }));
}

PixelPool::~PixelPool() {
    impl_->background.Stop();
    impl_->waited.Stop();
    delete impl_;
}

int PixelPool::ThreadCount() const { return impl_->size; }

PixelPool::Limits PixelPool::CurrentLimits() { return tLimits; }

PixelPool::ScopedLimits::ScopedLimits(const Limits& limits) : old_(tLimits) { tLimits = limits; }

PixelPool::ScopedLimits::~ScopedLimits() { tLimits = old_; }

void PixelPool::ForEachTile(int lines, int64_t pixelsPerLine, const Work& work) {
    if (lines <= 0) return;
    const Limits limits = tLimits;
    const int64_t pixels = int64_t(lines) * std::max<int64_t>(1, pixelsPerLine);
    const int maxThreads = std::min(limits.maxThreads > 0 ? limits.maxThreads : Cores(), ThreadCount() + 1);
    if (tInTile || maxThreads <= 1 || pixels < limits.parallelFrom || lines == 1) {
        work(0, lines);
        return;
    }
    auto job = std::make_shared<Job>();
    job->work = &work;
    job->lines = lines;
    if (limits.linesPerTile > 0) {
        job->linesPerTile = limits.linesPerTile;
    } else {
        const int64_t minLines = (kMinTilePixels + std::max<int64_t>(1, pixelsPerLine) - 1) / std::max<int64_t>(1, pixelsPerLine);
        const int64_t byThreads = (lines + int64_t(maxThreads) * 4 - 1) / (int64_t(maxThreads) * 4);
        job->linesPerTile = int(std::clamp<int64_t>(std::max(minLines, byThreads), 1, lines));
    }
    job->tiles = (lines + job->linesPerTile - 1) / job->linesPerTile;
    job->maxParticipants = maxThreads;
    // The tiles run at the caller's level: the user waits for a caller at
    // the main thread's level (an edit, a preview being dragged, a save),
    // for no one below it (thumbnails, prefetch).
    (RunsBelowMainThread() ? impl_->background : impl_->WaitedCrew()).Run(job);
    if (job->error) std::rethrow_exception(job->error);
}

} // namespace kavio::imaging
