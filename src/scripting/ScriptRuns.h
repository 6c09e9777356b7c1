// ScriptRuns: the script runs under way in the program, so that a script on
// the main thread leaves the program alive and stoppable, and quitting can
// stop them all.
//
// Each run of a KavioZBScript is registered for its length (Registration).
// - Yields: every kYieldInterval while runs are registered on the main
//   thread, a background thread asks each of them to yield
//   (ScriptEngine::RequestYield); the runner then lets the program's events
//   through (ScriptYield), also when the script sits in a slow call.
// - Stops: a stop asks the run's engine to interrupt (RequestInterrupt): the
//   run ends at its next check of a loop or a call with the engine's
//   "interrupted" error, which the runner reports as a stop, not as a
//   failure (no box). A run that waits in a dialog ends when it returns.
//
// The runs on the main thread are one script as the user sees it (a run and
// the runs nested in it): Escape, the Stop button of the scripting window
// and the Stop Script button of every window the script waits in (its boxes
// and choosers, the error boxes of its nested runs: ScriptStop) stop them
// all. The plug-in
// tasks' runs on workers are stopped by their task's cancel, and by quitting.
//
// Threads: the stops may be called on any thread; a Registration belongs to
// the thread of its run.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace kavio {

class ScriptEngine;

namespace ScriptRuns {

// How often a run on the main thread is asked to yield.
inline constexpr std::chrono::milliseconds kYieldInterval{50};

class Registration {
public:
    // Registers a run of the engine on the calling thread. After EndAll, the
    // run is stopped at once (it ends at its first check).
    explicit Registration(ScriptEngine& engine);
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

    struct Entry;

private:
    std::shared_ptr<Entry> entry_;
};

// Whether a run is under way on the main thread (a run that starts then is
// nested in it). Any thread.
bool AnyMainThreadRun();
// Stops the runs on the main thread.
void StopMainThreadRuns();
// How many stops of the runs on the main thread there were so far (the
// user's, and the quit's EndAll): a call a script waits in ends when this
// changes (ScriptYield::WaitUntil). Any thread.
uint64_t MainThreadStops();
// The program is quitting: stops every run on every thread, and every run
// that starts from now on.
void EndAll();
// Tests: runs may start again after EndAll.
void ResetForTesting();

} // namespace ScriptRuns
} // namespace kavio
