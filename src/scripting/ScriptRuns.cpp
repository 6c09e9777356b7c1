/*
 * Keeps one mutex-guarded list of the script runs under way and turns it into two kinds of request
 * to their engines: interrupts for stops, and yields at a steady pace. A Registration lists its
 * run when made and removes it when destroyed. A background thread, started by the first
 * main-thread run, paces the yields. Requests are made with the mutex held and removal takes the
 * same mutex, so no engine is asked anything once its Registration is gone.
 */
#include "scripting/ScriptRuns.h"

#include "core/threads/MainThreadCallbackExecutor.h"
#include "runtime/script/ScriptEngine.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace kavio::ScriptRuns {

struct Registration::Entry {
    ScriptEngine* engine;
    bool mainThread;
};

namespace {

// Everything is guarded by the mutex.
class Registry {
public:
    ~Registry() {
        {
            const std::lock_guard lock(mutex_);
            // Set under the mutex so the pacer cannot miss it between testing the flag and
            // starting to wait; the join must end before the members it uses are destroyed.
            closing_ = true;
        }
        wake_.notify_all();
        if (pacer_.joinable()) pacer_.join();
    }

    void Add(const std::shared_ptr<Registration::Entry>& run) {
        {
            const std::lock_guard lock(mutex_);
            // Taken before the run is added; afterwards a main-thread run would find itself in the
            // list and the pacer would never be started or woken.
            const bool idle = !AnyOnMainThread();
            runs_.push_back(run);
            if (ended_) run->engine->RequestInterrupt();
            // Only the step from no main-thread run to one needs a wake: with one already listed,
            // the pacer is in its timed rounds.
            if (!run->mainThread || !idle) return;
            if (!pacer_.joinable()) pacer_ = std::thread([this] { Pace(); });
        }
        wake_.notify_all();
    }

    void Remove(const std::shared_ptr<Registration::Entry>& run) {
        const std::lock_guard lock(mutex_);
        runs_.erase(std::remove(runs_.begin(), runs_.end(), run), runs_.end());
    }

    // mainThreadOnly: the user's stop; else the quit's.
    void Stop(bool mainThreadOnly) {
        const std::lock_guard lock(mutex_);
        // Counted even when no run is listed, so a caller comparing two readings sees every stop.
        ++mainThreadStops_;
        if (!mainThreadOnly) ended_ = true;
        for (const auto& run : runs_) {
            if (run->mainThread || !mainThreadOnly) run->engine->RequestInterrupt();
        }
    }

    bool AnyMainThreadRun() {
        const std::lock_guard lock(mutex_);
        return AnyOnMainThread();
    }

    uint64_t MainThreadStops() {
        const std::lock_guard lock(mutex_);
        return mainThreadStops_;
    }

    void Reopen() {
        const std::lock_guard lock(mutex_);
        ended_ = false;
    }

private:
    bool AnyOnMainThread() const {
        return std::any_of(runs_.begin(), runs_.end(), [](const auto& run) { return run->mainThread; });
    }

    // The pacer: sleeps while no run is on the main thread.
    void Pace() {
        std::unique_lock lock(mutex_);
        while (!closing_) {
            if (!AnyOnMainThread()) {
                wake_.wait(lock);
                continue;
            }
            // The wait releases the mutex, so runs can come and go meanwhile. An early wake only
            // brings the next yield request forward.
            wake_.wait_for(lock, kYieldInterval);
            for (const auto& run : runs_) {
                if (run->mainThread) run->engine->RequestYield();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<Registration::Entry>> runs_;
    std::thread pacer_;
    bool ended_ = false;
    bool closing_ = false;
    uint64_t mainThreadStops_ = 0;
};

Registry& Runs() {
    static Registry registry;
    return registry;
}

} // namespace

Registration::Registration(ScriptEngine& engine)
    : entry_(std::make_shared<Entry>(Entry{&engine, MainThreadCallbackExecutor::IsMainThread()})) {
    Runs().Add(entry_);
}

Registration::~Registration() { Runs().Remove(entry_); }

bool AnyMainThreadRun() { return Runs().AnyMainThreadRun(); }

void StopMainThreadRuns() { Runs().Stop(true); }

uint64_t MainThreadStops() { return Runs().MainThreadStops(); }

void EndAll() { Runs().Stop(false); }

void ResetForTesting() { Runs().Reopen(); }

} // namespace kavio::ScriptRuns
