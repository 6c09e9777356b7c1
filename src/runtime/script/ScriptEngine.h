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
// Threads: an engine belongs to the thread that runs it; Run runs
// synchronously on the calling thread and raises the hooks there. Several
// engines may run at once on different threads. Run throws nothing of its
// own; what a hook throws goes to Run's caller.
//
// Ownership: the engine holds its Context (shared) until it is replaced or
// the engine goes.
#pragma once

#include "runtime/Object.h"

#include <QtCore/QString>
#include <memory>
#include <vector>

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

    // Events of a run, raised on the running thread. The defaults do nothing
    // (Input answers the empty text).
    // Each text the script prints.
    virtual void Print(const QString& text);
    // Each compile error: 0-based line of Source (SplitScriptLines), the
    // error's number and a message naming what was found.
    virtual void CompilerError(int line, int errorNumber, const QString& message);
    // The failure that ended a run, at the line of the failing statement.
    virtual void RuntimeError(int line, const RuntimeException& error);
    // A text the script asks for.
    virtual QString Input();

private:
    const script::CompiledScript& Compiled();

    QString source_;
    ObjectRef context_;
    // The compiled form of source_ for the class compiledFor_, made by the
    // first Run after either changed.
    std::unique_ptr<script::CompiledScript> compiled_;
    const script::HostClass* compiledFor_ = nullptr;
};

} // namespace kavio
