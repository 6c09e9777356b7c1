// The built-in functions: what every script can call whatever its context,
// unless a script name or a context member of the same name stands before
// them. A context member whose overloads take another number of arguments
// leaves the name to the built-ins ("Left(s, 2)" beside a context's Left).
// data/script/KavioZBScript.md describes each for the scripts' authors.
//
// Texts (characters as ScriptText.h counts them; positions from 1; texts
// compared ignoring case):
//   Chr(code) As String           the character of a code point (13 is a
//                                 carriage return); no character: U+FFFD
//   Asc(s) As Integer             the code of the first character; "" 0
//   Str(Integer | Double | Boolean | Color) As String   the value as Print shows it
//   Val(s) As Double              the number at the start of s, else 0
//   Hex(Integer) As String        upper-case hexadecimal, 64-bit two's complement
//   Len(s) As Integer
//   Left(s, n), Right(s, n) As String
//   Mid(s, start[, length]) As String
//   InStr([start,] s, find) As Integer   the position, 0 when absent
//   Uppercase(s), Lowercase(s), Trim(s) As String
//   ReplaceAll(s, find, replacement) As String
//   Input() As String             what the engine's Input answers
// Numbers:
//   Abs(Integer) As Integer, Abs(Double) As Double (Abs of the least Integer wraps)
//   Round, Floor, Ceil, Sqrt, Sin, Cos, Tan, Atan, Exp, Log (Double) As Double
//   Atan2(y, x), Pow(x, y) As Double
//   Min, Max (Integer, Integer) As Integer, (Double, Double) As Double
//   Rnd() As Double               uniform in [0, 1)
//   RGB(r, g, b) As Color         alpha 0 (opaque); channels masked to 8 bits
// Arrays (of every element type):
//   UBound(a) As Integer          the last index; -1 for an empty array
//   Append(a, value)              one element more at the end
//
// The table is built once and shared read-only by every thread. The
// functions that need their run (Rnd, Input, and Append and ReplaceAll for
// the limits) take the run's BuiltinScope as the object they are called
// with; the others take none.
#pragma once

#include "runtime/Object.h"
#include "runtime/script/HostClass.h"
#include "runtime/script/ScriptLimits.h"

namespace kavio::script {

// What built-ins may use of the run that calls them. Made by the evaluator
// for each run; one thread.
class BuiltinScope : public Object {
public:
    QString FullTypeName() const override { return QStringLiteral("ScriptRun"); }
    virtual const ScriptLimits& Limits() const = 0;
    // Uniform in [0, 1).
    virtual double Random() = 0;
    // The engine's Input.
    virtual QString Input() = 0;
};

const HostClass& BuiltinFunctions();

} // namespace kavio::script
