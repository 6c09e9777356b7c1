/*
 * Generic array functions are stamped out once per element type, so each type gets its own UBound
 * and Append overload under the shared names.
 */
#include "runtime/script/BuiltinsParts.h"

#include "runtime/script/RunErrors.h"
#include "runtime/script/RunMemory.h"

#include <algorithm>

namespace kavio::script {

namespace {

template <TypeKind K> int64_t UBound(ScriptArray<K> a) {
    // A missing array counts as empty: three elements give 2, none gives -1.
    return a.array ? int64_t(a.array->Items().size()) - 1 : -1;
}

template <TypeKind K, class V> void Append(BuiltinScope& scope, ScriptArray<K> a, V value) {
    if (!a.array) return;
    std::vector<Value>& items = a.array->Items();
    // The checks stand before push_back, so an error raised by one leaves the array unchanged.
    CheckArraySize(int64_t(items.size()) + 1, scope.Limits());
    // The elements move to a block twice as large when this one is full.
    if (items.size() == items.capacity()) ReserveRunMemory(int64_t(std::max<size_t>(items.capacity(), 1) * sizeof(Value)));
    items.push_back(Marshal<V>::Out(std::move(value)));
}

// K is the element kind and V the C++ type the appended value arrives in; the two must match.
template <TypeKind K, class V> void AddFor(BuiltinBuilder& b) {
    b.Function<&UBound<K>>(QStringLiteral("UBound")).template ScopedFunction<&Append<K, V>>(QStringLiteral("Append"));
}

} // namespace

void AddArrayBuiltins(BuiltinBuilder& b) {
    AddFor<TypeKind::Integer, int64_t>(b);
    AddFor<TypeKind::Double, double>(b);
    AddFor<TypeKind::String, QByteArray>(b);
    AddFor<TypeKind::Boolean, bool>(b);
    AddFor<TypeKind::Color, ScriptColor>(b);
    AddFor<TypeKind::Object, ObjectRef>(b);
}

} // namespace kavio::script
