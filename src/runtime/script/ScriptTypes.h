// The static types of the script language and how values pass between them.
//
// Scalars: Integer (64 bits), Double, String, Boolean, Color (32 bits, alpha 0
// opaque) and Object; one-dimensional arrays of each. Nil is the type of the
// literal Nil, which stands where an Object is wanted. Error is the type the
// checker gives what it has already reported (a variable of an unknown type),
// so that one fault is reported once: it passes wherever a value is wanted.
//
// The only implicit conversions: Integer widens to Double wherever a Double
// is wanted, and Double narrows to Integer where a value is assigned or passed
// to an Integer.
//
// Plain values and pure functions: any thread.
#pragma once

#include <QtCore/QString>
#include <cstdint>
#include <optional>

namespace kavio::script {

enum class TypeKind : uint8_t { None, Integer, Double, String, Boolean, Color, Object, Nil, Error };

struct Type {
    TypeKind kind = TypeKind::None; // None: no value (a procedure's result)
    bool array = false;

    constexpr Type() = default;
    constexpr Type(TypeKind k, bool isArray = false) : kind(k), array(isArray) {}

    constexpr bool IsNone() const { return kind == TypeKind::None; }
    constexpr bool IsScalar(TypeKind k) const { return !array && kind == k; }
    constexpr bool IsNumeric() const { return !array && (kind == TypeKind::Integer || kind == TypeKind::Double); }
    constexpr bool IsError() const { return kind == TypeKind::Error; }
    friend constexpr bool operator==(Type, Type) = default;
};

// How a value reaches a place of another type, cheapest first.
enum class Conversion : uint8_t { Exact, Widen, Narrow };

// The conversion that passes a value of type `from` where `to` is wanted, or
// none when the types do not match. Arrays match arrays of the same element
// type only.
std::optional<Conversion> ConversionTo(Type from, Type to);

// The type of the type name written after As ("Integer", "color"), letter case
// ignored; none for a name the language does not know.
std::optional<TypeKind> TypeNamed(const QString& name);

// "Integer", "Double()", "Nil"; the empty text for None.
QString TypeText(Type type);

} // namespace kavio::script
