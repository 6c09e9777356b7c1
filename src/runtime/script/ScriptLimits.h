// The limits of a script run. Passing one ends the run with a run-time
// error (the engine's RuntimeError) instead of exhausting the stack or the
// memory, or running for ever.
//
// A plain value: any thread. Each engine has its own copy (ScriptEngine::
// SetLimits); the defaults suit the program's scripts and plug-ins.
#pragma once

#include <cstdint>

namespace kavio::script {

// The memory a run may hold unless told otherwise: a quarter of the
// machine's memory, at most 1 GiB.
int64_t DefaultMemoryBytes();

struct ScriptLimits {
    // Script procedures active at once (a Sub calling a Function calling ...).
    int callDepth = 1000;
    // Runs under way at once on one thread, the first included: a member of
    // a context may run another script on its thread, which may run another.
    int nestedRuns = 16;
    // Elements of one array (Dim, Append).
    int64_t arrayElements = int64_t(1) << 24;
    // Bytes of one text that a script builds (joining, ReplaceAll). Texts a
    // context's member hands over are not measured.
    int64_t stringBytes = int64_t(1) << 26;
    // Loop passes and calls a run may take; 0 for no bound. A run past it
    // ends like an interrupted one.
    uint64_t steps = 0;
    // Bytes a run may hold at once: its texts, arrays and what its context
    // holds for it (RunMemory.h); 0 for no bound.
    int64_t memoryBytes = DefaultMemoryBytes();
};

} // namespace kavio::script
