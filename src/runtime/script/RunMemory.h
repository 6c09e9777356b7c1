// What a script run holds, measured against ScriptLimits::memoryBytes.
//
// A run holds the texts and arrays in its variables (those of the runs it
// is nested in on its thread included) and what the objects it reaches hold
// for it: its context and the objects in its variables that are HeldMemory
// (a graphics context's pictures). A text that several variables share
// counts once among them; the values of the statement under way are not
// counted.
//
// Counting walks all of that, so the engine does it seldom: it charges what
// a run makes as it makes it (joined texts, texts that members and built-ins
// hand back, arrays made or grown) on top of the last count, and counts again
// only when the charges could take the run past its bound. A run that still
// would pass it ends with OutOfMemoryException.
//
// Threads: ReserveRunMemory charges the run under way on the calling thread;
// HeldMemory::ScriptHeldBytes is called on the thread of the run that holds
// the object.
#pragma once

#include <cstdint>

namespace kavio::script {

// An object that holds memory for the script that uses it.
class HeldMemory {
public:
    virtual ~HeldMemory() = default;
    // The bytes held for the script now.
    virtual int64_t ScriptHeldBytes() const = 0;
};

// Charges bytes that the run under way on this thread is about to hold (a
// member calls it before it makes a picture, a built-in before it grows an
// array). Throws OutOfMemoryException when the run would then hold more than
// its bound; no run on this thread, or no bound: nothing.
void ReserveRunMemory(int64_t bytes);

} // namespace kavio::script
