// The built-in functions: what every script can call whatever its context,
// unless a script name or a context member of the same name stands before
// them. A context member whose overloads take another number of arguments
// leaves the name to the built-ins ("Left(s, 2)" beside a context's Left).
//
//   Chr(code As Integer) As String    the character of a Unicode code point
//                                     (13 is a carriage return); a code that
//                                     is no character gives U+FFFD
//   RGB(r, g, b As Integer) As Color  the colour of the channels, alpha 0
//                                     (opaque); each channel masked to 8 bits
//
// The table is built once and shared read-only by every thread.
#pragma once

#include "runtime/script/HostClass.h"

namespace kavio::script {

const HostClass& BuiltinFunctions();

} // namespace kavio::script
