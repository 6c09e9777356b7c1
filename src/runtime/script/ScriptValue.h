// The values a script works with while it runs: what a variable's slot holds,
// what is passed to and returned from a host member.
//
// A Value holds one of: nothing (the result of a procedure), an Integer, a
// Double, a Boolean, a Color, a String (the bytes of its text, UTF-8 for
// text, so strings are binary-safe), an object reference or an array
// reference. Copying shares strings, objects and arrays; it never allocates.
// The checker has fixed every value's type before the run: a reader asked
// for another kind than the value holds answers that kind's zero (never
// throws), which only a fault of the engine could bring about.
//
// Colours: a script's Color is 32 bits, blue in bits 0-7, green 8-15, red
// 16-23 and alpha 24-31 with 0 opaque; the runtime's Color counts its alpha
// the other way. ScriptColorOf and RuntimeColorOf are the one conversion.
//
// Values are not synchronised: one thread at a time (an engine runs on one
// thread). Arrays are shared by reference, as the language passes them.
#pragma once

#include "runtime/Object.h"
#include "runtime/Variant.h"
#include "runtime/script/ScriptTypes.h"

#include <QtCore/QByteArray>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace kavio::script {

struct ScriptColor {
    uint32_t argb = 0; // alpha 0 opaque
    friend bool operator==(ScriptColor, ScriptColor) = default;
};

ScriptColor ScriptColorOf(Color color);
Color RuntimeColorOf(ScriptColor color);

class ArrayValue;
using ArrayRef = std::shared_ptr<ArrayValue>;

class Value {
public:
    Value() = default; // nothing

    static Value OfInteger(int64_t v) { return Value(v); }
    static Value OfDouble(double v) { return Value(v); }
    static Value OfBoolean(bool v) { return Value(v); }
    static Value OfColor(ScriptColor v) { return Value(v); }
    static Value OfString(QByteArray utf8) { return Value(std::move(utf8)); }
    static Value OfObject(ObjectRef v) { return Value(std::move(v)); }
    static Value OfArray(ArrayRef v) { return Value(std::move(v)); }
    // The value a variable of the type starts with: 0, 0.0, False, colour 0,
    // the empty text, Nil; for an array an empty array of its element type.
    static Value ZeroOf(Type type);

    bool IsNothing() const { return std::holds_alternative<std::monostate>(v_); }
    int64_t Integer() const { return Get<int64_t>(0); }
    double Double() const { return Get<double>(0.0); }
    bool Boolean() const { return Get<bool>(false); }
    ScriptColor Color() const { return Get<ScriptColor>({}); }
    const QByteArray& String() const;
    const ObjectRef& Object() const;
    const ArrayRef& Array() const;

private:
    template <class T> explicit Value(T v) : v_(std::move(v)) {}
    template <class T> T Get(T zero) const {
        const T* p = std::get_if<T>(&v_);
        return p ? *p : zero;
    }

    std::variant<std::monostate, int64_t, double, bool, ScriptColor, QByteArray, ObjectRef, ArrayRef> v_;
};

// A one-dimensional array: elements 0 to Count - 1, each of the element type.
class ArrayValue {
public:
    explicit ArrayValue(TypeKind element, size_t count = 0);
    TypeKind Element() const { return element_; }
    std::vector<Value>& Items() { return items_; }
    const std::vector<Value>& Items() const { return items_; }

private:
    TypeKind element_;
    std::vector<Value> items_;
};

} // namespace kavio::script
