/*
 * Decides which static types may stand for one another and translates between type names and
 * kinds. The functions keep no state beyond a constant table of names.
 */
#include "runtime/script/ScriptTypes.h"

namespace kavio::script {

std::optional<Conversion> ConversionTo(Type from, Type to) {
    // Tested before None and arrays, so an already reported type matches whatever it meets and
    // causes no second error.
    if (from.IsError() || to.IsError()) return Conversion::Exact;
    if (from.IsNone() || to.IsNone()) return std::nullopt;
    // Elements are never converted: Integer() does not pass as Double(), though Integer passes as
    // Double.
    if (from.array || to.array) {
        if (from == to) return Conversion::Exact;
        return std::nullopt;
    }
    if (from.kind == to.kind) return Conversion::Exact;
    // One way only: an Object does not pass where Nil is the target.
    if (from.kind == TypeKind::Nil && to.kind == TypeKind::Object) return Conversion::Exact;
    if (from.kind == TypeKind::Integer && to.kind == TypeKind::Double) return Conversion::Widen;
    if (from.kind == TypeKind::Double && to.kind == TypeKind::Integer) return Conversion::Narrow;
    return std::nullopt;
}

// Nil is absent from the table, so it cannot be declared as a type; the array mark is no part of
// the name either.
std::optional<TypeKind> TypeNamed(const QString& name) {
    static const struct {
        const char16_t* name;
        TypeKind kind;
    } names[] = {
        {u"Integer", TypeKind::Integer}, {u"Double", TypeKind::Double}, {u"String", TypeKind::String},
        {u"Boolean", TypeKind::Boolean}, {u"Color", TypeKind::Color},   {u"Object", TypeKind::Object},
    };
    for (const auto& n : names) {
        if (name.compare(QStringView(n.name), Qt::CaseInsensitive) == 0) return n.kind;
    }
    return std::nullopt;
}

QString TypeText(Type type) {
    QString text;
    switch (type.kind) {
    case TypeKind::None: return {};
    case TypeKind::Integer: text = QStringLiteral("Integer"); break;
    case TypeKind::Double: text = QStringLiteral("Double"); break;
    case TypeKind::String: text = QStringLiteral("String"); break;
    case TypeKind::Boolean: text = QStringLiteral("Boolean"); break;
    case TypeKind::Color: text = QStringLiteral("Color"); break;
    case TypeKind::Object: text = QStringLiteral("Object"); break;
    case TypeKind::Nil: text = QStringLiteral("Nil"); break;
    case TypeKind::Error: text = QStringLiteral("?"); break;
    }
    return type.array ? text + QStringLiteral("()") : text;
}

} // namespace kavio::script
