/*
 * Checks the kind of a stored Variant before converting it, and throws through one helper when it
 * does not fit, so a caller can keep its old value in place of a damaged entry. ReadInOrder runs
 * the readers it is given over a dictionary and turns their exceptions into a log line and an
 * early stop.
 */
#include "viewers/status/StoredValue.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "runtime/RuntimeException.h"

#include <cmath>

namespace kavio::StoredValue {

namespace {
[[noreturn]] void Refuse(const Variant& value, const char* wanted) {
    throw TypeMismatchException(
        QStringLiteral("a stored value of type %1 is not %2").arg(value.VarType()).arg(QLatin1String(wanted)));
}
} // namespace

int64_t Int64(const Variant& value) {
    if (value.VarType() == Variant::TypeInteger) return value.IntegerValue();
    // Infinity and NaN have no integer value, so they go on to Refuse; 2.9 reads as 2.
    if (value.VarType() == Variant::TypeDouble && std::isfinite(value.DoubleValue())) return value.IntegerValue();
    Refuse(value, "an integer");
}

double Double(const Variant& value) {
    if (!value.IsNumeric()) Refuse(value, "a number");
    return value.DoubleValue();
}

bool Boolean(const Variant& value) {
    if (value.VarType() != Variant::TypeBoolean) Refuse(value, "a Boolean");
    return value.BooleanValue();
}

QByteArray Bytes(const Variant& value) {
    if (value.VarType() != Variant::TypeString) Refuse(value, "a String");
    return value.ToBytes();
}

int ReadInOrder(const DictionaryRef& stored, const std::vector<Field>& fields, const QString& sender) {
    if (!stored) return 0;
    int read = 0;
    for (const Field& field : fields) {
        if (!stored->HasKey(field.key)) break;
        try {
            field.read(stored->Value(field.key));
        } catch (const std::exception& e) {
            LogMng::AddToLog(sender, field.key + QStringLiteral(" not read:") + ErrMng::MessageOf(e));
            break;
        }
        // Reached only when the reader returned: if the third of seven fields fails, the result is
        // 2.
        ++read;
    }
    return read;
}

} // namespace kavio::StoredValue
