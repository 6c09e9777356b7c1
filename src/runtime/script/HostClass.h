// Host classes: how a C++ class shows its members to scripts.
//
// A HostClass describes one C++ class derived from Object: its script name,
// the registered class it derives from, and its members, each with the script
// types of its parameters and result and the plain function that calls it.
// A member is one of:
//   - a method: a function (with a result) or a procedure (without), called by
//     its name with arguments in brackets, as a command, or bare;
//   - an assignment form: called by assigning to its name, "Width = 500" or
//     "Rof(x, y) = v"; its parameters are the arguments, then the value;
//   - a field: a variable of the script bound live to the object's data
//     member, so that every read and write goes to the object.
// Several members may share a name (overloads); the checker tells them apart
// by the number and types of the arguments. Members of the base classes are
// visible in the derived class; a member of the base with the kind and
// parameter types of one of the derived class is hidden by it. What is not
// registered cannot be reached.
//
// The functions call through C++ virtual functions, so a member registered
// once in a base class runs the override of the object's own class.
// HostClassBuilder (HostBinding.h) makes descriptors from member pointers.
//
// A descriptor is immutable once built: any thread may read it, several at
// once. It refers to its base descriptor, which must outlive it (both are
// normally function-local statics). The built-in functions are a HostClass
// too, whose members are called without an object.
#pragma once

#include "runtime/Object.h"
#include "runtime/script/ScriptTypes.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <memory>
#include <vector>

namespace kavio::script {

class Value;
class HostClass;

struct HostParam {
    Type type;
    bool byRef = false; // the member may change the variable passed
    friend bool operator==(const HostParam&, const HostParam&) = default;
};

enum class MemberKind : uint8_t { Method, Assign, Field };

// Calls a member on self (null for a built-in function) with one value per
// parameter in args; by-reference parameters get their new values written
// back into args; a result goes to result. Throws what the member throws, and
// TypeMismatchException for an object of another class than its parameter's.
using HostInvoker = void (*)(Object* self, Value* args, Value& result);

struct HostMember {
    QString name;
    MemberKind kind = MemberKind::Method;
    std::vector<HostParam> params; // Assign: the arguments, then the value
    Type result;                   // Method: none for a procedure; Field: its type
    HostInvoker invoke = nullptr;  // Method, Assign: the call; Field: reads into result
    HostInvoker store = nullptr;   // Field: writes args[0] into the field
    const HostClass* owner = nullptr;

    // "Rof(ByRef Color, Integer)", "Width() As Integer", "TextSize As Integer".
    QString Signature() const;
};

class HostClass {
public:
    HostClass(const HostClass&) = delete;
    HostClass& operator=(const HostClass&) = delete;

    const QString& Name() const { return name_; }
    const HostClass* Base() const { return base_; }
    // Whether the object is of this class (or one derived from it). The
    // built-in functions have no class: false.
    bool IsInstance(const Object& object) const { return isInstance_ && isInstance_(object); }
    // Steps from here up to the root of the chain of bases.
    int Depth() const;
    const std::vector<HostMember>& OwnMembers() const { return members_; }
    // The members named so, letter case ignored, this class's first, then
    // those of its bases that none of this class hides; empty when none.
    const std::vector<const HostMember*>& Named(const QString& name) const;

private:
    template <class T> friend class HostClassBuilder;
    using InstanceTest = bool (*)(const Object&);
    HostClass(QString name, const HostClass* base, InstanceTest isInstance);
    // Ends the building: indexes the members by name, inherited ones included.
    void Seal();

    QString name_;
    const HostClass* base_;
    InstanceTest isInstance_;
    std::vector<HostMember> members_;
    QHash<QString, std::vector<const HostMember*>> byName_; // case-folded name
};

// The key under which names are compared, ignoring letter case.
QString NameKey(const QString& name);

} // namespace kavio::script
