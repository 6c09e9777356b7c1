/*
 * Copies Integer arrays element by element between script values and C++ vectors, so a change on
 * one side does not reach the other; a null array comes in as an empty vector.
 */
#include "runtime/script/HostBinding.h"

namespace kavio::script {

std::vector<int64_t> Marshal<std::vector<int64_t>>::In(const Value& v) {
    std::vector<int64_t> out;
    if (const ArrayRef& a = v.Array()) {
        out.reserve(a->Items().size());
        for (const Value& item : a->Items()) out.push_back(item.Integer());
    }
    return out;
}

Value Marshal<std::vector<int64_t>>::Out(const std::vector<int64_t>& x) {
    auto a = std::make_shared<ArrayValue>(TypeKind::Integer);
    a->Items().reserve(x.size());
    for (int64_t i : x) a->Items().push_back(Value::OfInteger(i));
    return Value::OfArray(std::move(a));
}

} // namespace kavio::script
