// The run-time errors the script engine raises itself. Each ends the run and
// reaches the engine's RuntimeError hook; so do the exceptions a context's
// member throws, which keep their own type and message
// (TypeMismatchException for an object of another class than a parameter's).
//
//   DivisionByZeroException   an Integer "\" or Mod by zero
//   OutOfBoundsException      an array index outside 0 to UBound; an array
//                             bound below -1
//   StackOverflowException    procedures nested past the limit, too little
//                             stack left, runs nested past the limit
//   OutOfMemoryException      an array or a text past its limit, memory
//                             exhausted
//   InterruptedException      RequestInterrupt ("interrupted"), or the step
//                             budget used up
#pragma once

#include "runtime/RuntimeException.h"
#include "runtime/script/ScriptLimits.h"

#include <cstdint>

namespace kavio::script {

KAVIO_DECLARE_EXCEPTION(DivisionByZeroException, RuntimeException, "DivisionByZeroException")
KAVIO_DECLARE_EXCEPTION(StackOverflowException, RuntimeException, "StackOverflowException")
KAVIO_DECLARE_EXCEPTION(OutOfMemoryException, RuntimeException, "OutOfMemoryException")
KAVIO_DECLARE_EXCEPTION(InterruptedException, RuntimeException, "InterruptedException")

// Refuse a text of that many bytes, an array of that many elements, past
// the limits (OutOfMemoryException).
void CheckTextSize(int64_t bytes, const ScriptLimits& limits);
void CheckArraySize(int64_t elements, const ScriptLimits& limits);

} // namespace kavio::script
