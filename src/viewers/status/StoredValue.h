// StoredValue: typed reads of the values that viewer statuses keep in their
// archives and defaults. Stricter than the runtime's conversions: a value of
// another kind is refused (TypeMismatchException), never read as 0 or empty,
// so a damaged entry can be told from a stored one and left alone.
#pragma once

#include "runtime/Variant.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace kavio::StoredValue {

// An Integer, or a finite Double truncated toward zero.
int64_t Int64(const Variant& value);
// An Integer or a Double.
double Double(const Variant& value);
// A Boolean.
bool Boolean(const Variant& value);
// A String's bytes, as stored.
QByteArray Bytes(const Variant& value);

// One stored entry read into its field: the reader raises for a value of the
// wrong kind.
struct Field {
    QString key;
    std::function<void(const Variant&)> read;
};
// Reads the fields in order up to the first one that is missing or of the
// wrong kind (that one and the later ones keep their values; a developer-log
// line under `sender` names it). Returns how many were read. Never raises
// for a value; a nullptr dictionary reads nothing.
int ReadInOrder(const DictionaryRef& stored, const std::vector<Field>& fields, const QString& sender);

} // namespace kavio::StoredValue
