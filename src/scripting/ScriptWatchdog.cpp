/*
 * Measures the script time of each watched run and asks its engine to interrupt when the budget is
 * used up. A Watch lists an entry and makes it its thread's current one, through which a
 * PauseScope on that thread finds the clock to halt. One background thread sleeps until the
 * nearest budget runs out. It asks for interrupts under the mutex that removal also takes, so an
 * engine is not touched after its Watch is gone.
 */
#include "scripting/ScriptWatchdog.h"

#include "runtime/script/ScriptEngine.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace kavio::ScriptWatchdog {

using Clock = std::chrono::steady_clock;

// Everything but `fired` is guarded by the watchdog's mutex.
struct Watch::Entry {
    ScriptEngine* engine = nullptr;
    std::chrono::milliseconds budget{0};
    Clock::duration used{0};     // script time before the last pause began
    Clock::time_point since;     // when the time counting now began
    int pauses = 0;
    std::atomic<bool> fired{false};
};

namespace {

class Watchdog {
public:
    ~Watchdog() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void Add(const std::shared_ptr<Watch::Entry>& entry) {
        {
            const std::lock_guard lock(mutex_);
            entries_.push_back(entry);
            if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
        }
        wake_.notify_all();
    }

    void Remove(const std::shared_ptr<Watch::Entry>& entry) {
        const std::lock_guard lock(mutex_);
        entries_.erase(std::remove(entries_.begin(), entries_.end(), entry), entries_.end());
    }

    void Pause(Watch::Entry& entry) {
        const std::lock_guard lock(mutex_);
        // Only the outermost pause banks the time; inner ones just raise the count. A run paused
        // after 3 s of a 10 s budget still has 7 s left, however long the pause lasts.
        if (entry.pauses++ == 0) entry.used += Clock::now() - entry.since;
    }

    void Resume(Watch::Entry& entry) {
        {
            const std::lock_guard lock(mutex_);
            if (--entry.pauses == 0) entry.since = Clock::now();
        }
        // The loop passes over paused entries when it picks its wake-up time, so without this it
        // could sleep past the resumed run's limit.
        wake_.notify_all();
    }

private:
    void Loop() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            const Clock::time_point now = Clock::now();
            // The longest sleep, used when no entry is counting; Add and Resume cut it short.
            Clock::time_point next = now + std::chrono::hours(1);
            for (const std::shared_ptr<Watch::Entry>& e : entries_) {
                // Skipping fired entries keeps the interrupt to one request per watch.
                if (e->pauses > 0 || e->fired.load()) continue;
                const Clock::duration used = e->used + (now - e->since);
                if (used >= e->budget) {
                    e->fired.store(true);
                    e->engine->RequestInterrupt();
                } else {
                    // With a 10 s budget and 4 s used, the thread wakes in 6 s, unless another
                    // entry is due sooner.
                    next = std::min(next, now + (e->budget - used));
                }
            }
            wake_.wait_until(lock, next);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<Watch::Entry>> entries_;
    std::thread thread_;
    bool stop_ = false;
};

Watchdog& TheWatchdog() {
    static Watchdog watchdog;
    return watchdog;
}

// The watch of this thread's outermost watched run.
thread_local std::shared_ptr<Watch::Entry> current;

} // namespace

Watch::Watch(ScriptEngine& engine, std::chrono::milliseconds budget) {
    // A nested watch keeps a null entry, so its destructor leaves the outer watch's entry listed
    // and current.
    if (current) return;
    entry_ = std::make_shared<Entry>();
    entry_->engine = &engine;
    entry_->budget = budget;
    entry_->since = Clock::now();
    current = entry_;
    TheWatchdog().Add(entry_);
}

Watch::~Watch() {
    if (!entry_) return;
    TheWatchdog().Remove(entry_);
    current.reset();
}

bool Watch::Fired() const { return entry_ && entry_->fired.load(); }

bool Watch::Owns() const { return entry_ != nullptr; }

bool FiredOnThisThread() { return current && current->fired.load(); }

// Keeps its own share of the entry, so the resume reaches the same clock the pause halted.
PauseScope::PauseScope() : entry_(current) {
    if (entry_) TheWatchdog().Pause(*entry_);
}

PauseScope::~PauseScope() {
    if (entry_) TheWatchdog().Resume(*entry_);
}

} // namespace kavio::ScriptWatchdog
