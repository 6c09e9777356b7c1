// KSRuntimeContext: the context of scripts run as "Runtime". Besides every
// global function it reports the program's live objects (their number, and
// for each its class name, reference count and identifier) and the memory in
// use, the figures the developer tools' memory monitor shows.
//
// The figures come from a statistics source the program sets at start-up
// (SetStatsSource, with ProgramStats); without one there are no objects and
// the memory in use is 0. Objects are numbered from 0 to ObjectCount - 1 in
// the source's order at the moment of the call; an index outside gives the
// empty text or 0. The list changes as objects come and go: a script walking
// it reads a snapshot per call.
//
// ProgramStats answers from RuntimeStats, as the memory monitor shows it:
// the objects class by class in LiveClasses' order (every object of a class
// under its class's name), the memory in use from MemoryInUse. The program
// keeps no reference counts or identifiers of its objects: a listed object
// has 1 reference (it is alive) and the identifier 0. On the main thread
// every counted object is listed; a script on a worker (a plug-in run) sees
// the self-counting classes only, as the main thread's objects are read on
// the main thread alone.
//
// Threads: any thread; the source answers from its own snapshot and never
// reads a live object off its thread.
#pragma once

#include "scripting/KavioScriptGlobalContext.h"

#include <functional>
#include <memory>

namespace kavio {

class KSRuntimeContext : public KavioScriptGlobalContext {
public:
    // What the statistics give; each member may be empty (no objects, 0).
    struct StatsSource {
        std::function<int64_t()> count;
        std::function<QString(int64_t index)> className;
        std::function<int64_t(int64_t index)> references;
        std::function<int64_t(int64_t index)> identifier;
        std::function<int64_t()> memoryUsed;
    };
    // Replaces the source (nullptr: none). Any thread.
    static void SetStatsSource(std::shared_ptr<const StatsSource> source);
    // The program's own statistics (see above).
    static std::shared_ptr<const StatsSource> ProgramStats();

    QString FullTypeName() const override { return QStringLiteral("KSRuntimeContext"); }
    static const script::HostClass& ScriptClass();

    virtual int64_t ObjectCount();
    virtual QString ObjectClass(int64_t index);
    virtual int64_t ObjectRefs(int64_t index);
    virtual int64_t ObjectID(int64_t index);
    virtual int64_t MemoryUsed();
};

} // namespace kavio
