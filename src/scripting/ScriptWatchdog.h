// ScriptWatchdog: ends a script that has run too long. A script on the main
// thread holds the program's windows still while it runs; a loop that never
// ends would freeze the program for good. A Watch made around a run asks the
// engine to interrupt it (ScriptEngine::RequestInterrupt) once the run has
// taken its budget of script time. Time the script spends waiting for the
// user (a message box, a chooser; PauseScope) does not count.
//
// One watch per thread counts: a watch made while another lives on the same
// thread (a nested run) watches nothing, as the outer one covers the runs
// nested in it. A background thread of the module does the watching; it
// touches an engine only through RequestInterrupt, which any thread may call.
// Watch and PauseScope belong to the thread that makes them.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>

namespace kavio {

class ScriptEngine;

namespace ScriptWatchdog {

class Watch {
public:
    Watch(ScriptEngine& engine, std::chrono::milliseconds budget);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // True once the budget was used up and the engine was asked to stop.
    bool Fired() const;
    // False for a watch made inside another on its thread.
    bool Owns() const;

    struct Entry;

private:
    std::shared_ptr<Entry> entry_; // null for a nested watch
};

// Whether the watch of this thread's outermost run has stopped it.
bool FiredOnThisThread();

// While it lives, the script time of this thread's watch stands still.
class PauseScope {
public:
    PauseScope();
    ~PauseScope();
    PauseScope(const PauseScope&) = delete;
    PauseScope& operator=(const PauseScope&) = delete;

private:
    std::shared_ptr<Watch::Entry> entry_;
};

} // namespace ScriptWatchdog
} // namespace kavio
