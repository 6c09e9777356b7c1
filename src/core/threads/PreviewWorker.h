// PreviewWorker: computes a window's live preview off the main thread, the
// latest request only. The window keeps its last finished preview on screen;
// each Request hands the worker a new computation under the next generation
// number. A request that comes while a computation runs stops that one (its
// stop is raised) and waits in its place; a request that comes while another
// waits replaces it, never queues behind it. A computation that finishes
// answers how to show its result; the show runs on the main thread (through
// MainThreadCallbackExecutor) only while its generation is still the latest
// and the worker is open: a stale result is dropped. So a fast slider makes
// at most one computation run and one wait, and the main thread only shows.
//
// A computation looks at its stop where it can (a flag between tiles, a hook
// that interrupts a script) and may then end early; what it answers after a
// stop is dropped, and a stop is no error. What it throws is logged (the
// window keeps its last preview).
//
// Threads: Request, Close, Busy and Generation belong to the main thread;
// computations run on the worker's one thread, one after the other, so
// whatever they share among themselves needs no lock; shows run on the main
// thread. Data crosses only through the worker's mutex-guarded slots and the
// executor's queue. Ownership: the worker owns its thread; Close (also the
// destructor) stops the computation under way, drops the waiting one and
// every show not yet run, and waits a moment (50 ms at most) for the thread
// to end; one still busy then (a tile or a script call under way) ends on
// its own and is joined later, at the latest when the program ends. So a
// computation holds what it uses (copies, shared pointers) and never its
// window, which only its show may touch.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace kavio {

// What a computation sees of its stop. Any thread.
class PreviewStop {
public:
    bool Requested() const { return flag_.load(std::memory_order_acquire); }
    // Raised with the stop; for code that polls a flag (a render's tiles).
    const std::atomic<bool>& Flag() const { return flag_; }
    // `hook` runs once when the stop is raised, on the thread that raises it
    // (at once, here, when it already was). Clear it (nullptr) before what
    // it calls goes away: raising and setting exclude each other.
    void OnStop(std::function<void()> hook);
    // Raises the stop: the flag, then the hook.
    void Raise();

private:
    std::atomic<bool> flag_{false};
    std::mutex mutex_;
    std::function<void()> hook_;
};

class PreviewWorker {
public:
    // Shows a finished result; main thread. Empty: nothing to show.
    using Show = std::function<void()>;
    // Computes on the worker; answers how to show what it made.
    using Job = std::function<Show(PreviewStop& stop)>;

    // A preview the user drags a control for and waits on runs at the main
    // thread's level; a slideshow's frames keep running below it
    // (BackgroundThread).
    enum class Priority { kUserWaits, kBackground };

    explicit PreviewWorker(Priority priority = Priority::kUserWaits);
    ~PreviewWorker();
    PreviewWorker(const PreviewWorker&) = delete;
    PreviewWorker& operator=(const PreviewWorker&) = delete;

    // Starts `job` as the latest computation (see above); nothing after
    // Close. Answers its generation (from 1; 0 after Close: not started).
    uint64_t Request(Job job);
    // Stops everything (see above); nothing is shown after. Again: nothing.
    void Close();
    // A request whose computation has not yet been shown or dropped.
    bool Busy() const;
    // The generation of the latest request; 0 before the first.
    uint64_t Generation() const;

    struct State;

private:
    std::shared_ptr<State> state_;
    Priority priority_;
};

} // namespace kavio
