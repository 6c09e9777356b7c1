// The static checker: resolves every name of a parsed program and gives every
// expression its type, against the class of the context the script runs
// with and the built-in functions.
//
// Names resolve at compile time, innermost first: a procedure's parameters
// and local variables (a variable is seen from its Dim to the end of its
// block), then the variables declared at the top level of the main code
// (seen by every procedure; in the main code from their Dim on), then the
// script's procedures (known before their definition), then the context's
// members, then the built-ins. A local may shadow a global; a name declared
// twice in one scope, or again inside a block where it is seen, is error 22.
//
// Calls pick one overload: of those taking the number of arguments given and
// their types, the one needing the fewest Double to Integer conversions, then
// the fewest Integer to Double: an exact type beats Integer to Double, which
// beats Double to Integer. Faults get the numbers of the compile-error list
// (see CheckScript).
//
// Pure function of its arguments: any thread, several at once. Never throws
// but std::bad_alloc; an inconsistent tree gives error 23 at the statement.
#pragma once

#include "runtime/script/Builtins.h"
#include "runtime/script/CheckedProgram.h"
#include "runtime/script/CompileError.h"
#include "runtime/script/SyntaxTree.h"

#include <vector>

namespace kavio::script {

struct CheckResult {
    CheckedProgram checked; // complete when errors is empty
    // In source order. The checker goes on after an error at the next
    // statement, or with a loop's or If's body after a fault in its head.
    std::vector<CompileError> errors;
};

// Checks a program the parser handed out without errors. context is the
// class of the context object (null: a context without members).
//
//  2  operand types an operator does not take ("a" - 1), a For variable or
//     bound, an array index or a printed value of the wrong type
//  6, 7, 8  no overload takes that many arguments: all take fewer (6), all
//     take more (7), some fewer and some more (8)
//  9  no overload of that count takes the argument types
// 10  a value that cannot be assigned to the variable, field or result; an
//     assignment to a name that has no assignment form
// 11  a name, or a type name after As, that nothing declares
// 13  a condition or an operand of Not, And, Or, Xor that is not Boolean
// 14  an array bound that is not an Integer
// 15  a procedure used for a value; a variable called as a statement
// 16  brackets after a name that is no array (a variable or field)
// 17  an array element with other than one index
// 18  an array declared with more than one dimension
// 19  an assignment to a whole array
// 20  a whole array where a value is wanted
// 21  an expression passed to a ByRef parameter
// 22  a name declared twice
// 23  a fault of the engine (an inconsistent tree)
// 24  two overloads that fit the arguments equally well
// 31  a function's result ignored (a function called as a statement)
CheckResult CheckScript(const Program& program, const HostClass* context,
                        const HostClass& builtins = BuiltinFunctions());

} // namespace kavio::script
