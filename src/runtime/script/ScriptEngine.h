// ScriptEngine: compiles and runs a script of the program's BASIC dialect
// against one context object. The runner derives from it and handles its
// events by overriding the hooks.
//
// Use: set Source (and Context), call Run. Run compiles Source against the
// class of Context (again only when either changed) and reports each compile
// error through CompilerError, in source order; a source with compile errors
// runs nothing. The context's class is the most derived one registered with
// the process's HostRegistry that the object is an instance of; an object of
// no registered class gives the script the built-in functions only.
//
// A source without errors then runs on the calling thread (see the language
// reference, data/script/KavioZBScript.md): Print raises the Print hook, the
// Input function asks the Input hook, Return in the main code ends the
// script. The first failure ends the run through RuntimeError, with the line
// of the statement that failed; texts printed before it have reached Print.
// Failures: a context member's exception (its own type and message kept;
// TypeMismatchException for an object of another class than a parameter's),
// and the engine's own (RunErrors.h): Integer division by zero, an array
// index out of bounds, the limits (ScriptLimits.h), an interrupt.
//
// Yields: RequestYield (any thread) makes the run under way raise its
// YieldToHost hook at its next check of a loop pass or a call, so that a host
// whose thread has an event loop can let it run meanwhile (a timer of the
// host asks every so often).
//
// Threads: one thread runs an engine at a time, synchronously, and raises
// the hooks there; several engines may run at once on different threads
// (the compiled form, the host descriptors and the built-ins are shared
// read-only). A context member may run another engine on the same thread,
// even from an event loop of its own, up to ScriptLimits::nestedRuns at once.
// RequestInterrupt and RequestYield may be called from any thread. Run throws nothing of its
// own; what a hook throws goes to Run's caller.
//
// Ownership: the engine holds its Context (shared) until it is replaced or
// the engine goes; a run holds the context and the compiled form it started
// with, whatever a hook sets meanwhile.
#pragma once

#include "runtime/Object.h"
#include "runtime/script/ScriptLimits.h"

#include <QtCore/QString>
#include <atomic>
#include <memory>

namespace kavio {

class RuntimeException;

namespace script {
struct CompiledScript;
class HostClass;
}

class ScriptEngine {
public:
    ScriptEngine();
    virtual ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    const QString& Source() const { return source_; }
    void SetSource(const QString& source);

    // The object whose public members the script reaches by name; none at first.
    const ObjectRef& Context() const { return context_; }
    void SetContext(ObjectRef context) { context_ = std::move(context); }

    void Run();

    // Ends the run under way at its next loop pass or call with the run-time
    // error "interrupted", and with it the runs nested in it on its thread.
    // Made while the engine does not run, it ends the next run at its first
    // check. Any thread.
    void RequestInterrupt();
    // The run under way raises YieldToHost at its next check. Any thread.
    void RequestYield();

    const script::ScriptLimits& Limits() const { return limits_; }
    void SetLimits(const script::ScriptLimits& limits) { limits_ = limits; }


    // Events of a run, raised on the running thread. The defaults do nothing
    // (Input answers the empty text).
    // Each text the script prints.
    virtual void Print(const QString& text);
    // Each compile error: 0-based line of Source (SplitScriptLines), the
    // error's number and a message naming what was found.
    virtual void CompilerError(int line, int errorNumber, const QString& message);
    // The failure that ended a run, at the line of the failing statement.
    virtual void RuntimeError(int line, const RuntimeException& error);
    // A text the script asks for (the Input function).
    virtual QString Input();
    // At the first check after a RequestYield. A RequestInterrupt made here
    // ends the run at once.
    virtual void YieldToHost();

private:
    std::shared_ptr<const script::CompiledScript> Compiled();

    QString source_;
    ObjectRef context_;
    // The compiled form of source_ for the class compiledFor_, made by the
    // first Run after either changed.
    std::shared_ptr<const script::CompiledScript> compiled_;
    const script::HostClass* compiledFor_ = nullptr;
    script::ScriptLimits limits_;
    std::atomic<bool> interrupt_{false};
    std::atomic<bool> yield_{false};
    int running_ = 0; // runs of this engine under way (nested on its thread)
};

} // namespace kavio
