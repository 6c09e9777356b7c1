// What the checker learnt of a program: the type of every expression, the
// implicit conversions, what each name and call stands for, and the slots of
// the variables. The evaluator runs the tree by these facts and looks nothing
// up by name.
//
// Variables live in slots: the main code's variables in the global slots
// (those declared at the top level of the main code are seen by every
// procedure), a procedure's parameters and local variables in the slots of
// its frame, parameter i in slot i. Each variable declared gets a slot of its
// own.
//
// Where the facts stand:
//   - a call statement: on its CallExpr (a procedure or a member, whose
//     result, if any, the checker has refused to ignore);
//   - an assignment: on its target, a variable (Local, Global), an element
//     (element set), a field (Member of kind Field) or an assignment form
//     (Member of kind Assign: the target's arguments, then the value);
//     the value's conversion on the value;
//   - an argument: its conversion to the parameter's type on the argument.
//     An argument to a ByRef parameter is a variable, an element or a field
//     (see its binding), to which the new value is written back;
//   - For: the variable's binding on its NameExpr; from, to and Step are
//     converted to the variable's type.
//
// Immutable once made: any thread may read it. It points into the Program it
// was made for (by node id) and to host descriptors, which must outlive it.
#pragma once

#include "runtime/script/HostClass.h"
#include "runtime/script/ScriptTypes.h"

#include <vector>

namespace kavio::script {

enum class BindingKind : uint8_t {
    None,
    Local,     // a variable in slot `index` of the procedure's frame
    Global,    // a variable in global slot `index`
    Procedure, // the script's procedure number `index` (Program::procedures)
    Member,    // a member of the context: called, assigned or read (a field)
    Builtin,   // a built-in function, called without an object
};

struct Binding {
    BindingKind kind = BindingKind::None;
    int index = -1;
    const HostMember* member = nullptr; // Member, Builtin: the overload chosen
    bool element = false;               // Local, Global: an element of the array in the slot
};

struct NodeFacts {
    // An expression: the type of its value, before conversion. A declared
    // variable or parameter (VarDecl, Param): its type.
    Type type;
    // An expression whose value is converted where it is used: to Double
    // (from Integer) or to Integer (from Double, truncated); None otherwise.
    TypeKind convert = TypeKind::None;
    // A binary operation: the type both operands have after conversion, which
    // says what the operator does (Integer or Double arithmetic, joining
    // Strings, comparing Strings, ...).
    TypeKind operands = TypeKind::None;
    // A name, a call or an assignment's target: what it stands for. A
    // declared variable or parameter: its slot.
    Binding binding;
};

struct ProcedureFacts {
    std::vector<HostParam> params; // as declared, also the types of slots 0..n-1
    Type result;                   // a Function's; none for a Sub
    std::vector<Type> frame;       // the type of every slot of the frame
};

struct CheckedProgram {
    std::vector<NodeFacts> nodes;            // by node id
    std::vector<ProcedureFacts> procedures;  // as Program::procedures
    std::vector<Type> globals;               // the type of every global slot
    const HostClass* context = nullptr;      // the context's class, or none
    const HostClass* builtins = nullptr;     // the built-in functions
};

} // namespace kavio::script
