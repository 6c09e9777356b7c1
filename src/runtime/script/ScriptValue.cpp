/*
 * Converts colours between the script's and the runtime's layout, and builds and reads the values
 * a run works with.
 */
#include "runtime/script/ScriptValue.h"

namespace kavio::script {

ScriptColor ScriptColorOf(Color c) {
    // The alpha is flipped: opaque red 255, green 128, blue 0 has runtime alpha 255, stored as 0,
    // giving 0x00FF8000.
    return ScriptColor{uint32_t(255 - c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b)};
}

Color RuntimeColorOf(ScriptColor c) {
    return Color{uint8_t(c.argb >> 16), uint8_t(c.argb >> 8), uint8_t(c.argb), uint8_t(255 - (c.argb >> 24))};
}

Value Value::ZeroOf(Type type) {
    // A fresh array on each call, so two array variables never start out sharing elements.
    if (type.array) return OfArray(std::make_shared<ArrayValue>(type.kind));
    switch (type.kind) {
    case TypeKind::Integer: return OfInteger(0);
    case TypeKind::Double: return OfDouble(0);
    case TypeKind::Boolean: return OfBoolean(false);
    case TypeKind::Color: return OfColor({});
    case TypeKind::String: return OfString({});
    case TypeKind::Object: case TypeKind::Nil: return OfObject(nullptr);
    case TypeKind::None: case TypeKind::Error: return {};
    }
    return {};
}

const QByteArray& Value::String() const {
    // The result is a reference, so the fallback must outlive the call; a static does.
    static const QByteArray empty;
    const QByteArray* p = std::get_if<QByteArray>(&v_);
    return p ? *p : empty;
}

const ObjectRef& Value::Object() const {
    static const ObjectRef none;
    const ObjectRef* p = std::get_if<ObjectRef>(&v_);
    return p ? *p : none;
}

const ArrayRef& Value::Array() const {
    static const ArrayRef none;
    const ArrayRef* p = std::get_if<ArrayRef>(&v_);
    return p ? *p : none;
}

// Type(element) is a scalar type, so ZeroOf does not come back here to build another array.
ArrayValue::ArrayValue(TypeKind element, size_t count) : element_(element), items_(count, Value::ZeroOf(Type(element))) {}

} // namespace kavio::script
