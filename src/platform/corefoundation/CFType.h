// CFType: foreign values into the runtime's own values. Values that reach the
// program from outside its runtime (Qt and D-Bus replies, GIO answers, parsed
// documents) arrive as QVariant; these functions turn them into String,
// Integer, Double, Boolean, Date and Dictionary by one table:
//
//   foreign value           single value        dictionary key   dictionary value
//   text                    String              String           String
//   whole number            Integer             Integer          Integer
//   real number             Double              Integer (cut)    Double
//   Boolean                 Boolean             none             Boolean
//   date                    Date (local time)   none             Date
//   dictionary              "(Dictionary)"      none             nested: Dictionary; else "(Dictionary)"
//   list, anything else     printed text        none             printed text
//
// A key marked none leaves its entry out, or with `strict` makes the whole
// conversion give nullptr; so does a value that becomes printed text. The
// functions only read what they are given.
#pragma once

#include "runtime/Variant.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <cstdint>
#include <utility>

namespace kavio::OSLib {

// A dictionary whose keys need not be texts, in the order its maker listed
// the entries (a QVariantMap serves where every key is a text).
struct CFDictionaryValue {
    QList<std::pair<QVariant, QVariant>> entries;
};

namespace CFType {

// Nested dictionaries deeper than this convert to nothing (their entry is
// left out), so a crafted document cannot exhaust the stack.
constexpr int kMaxNesting = 64;

// "CFString", "CFNumber", "CFBoolean", "CFDate", "CFArray", "CFDictionary",
// or empty text for every other kind (and for an invalid QVariant).
QString GetType(const QVariant& value);

// The text of a string value; empty text for anything else.
QString CFStringPtrToString(const QVariant& value);
// A number read as a signed 64-bit integer: a real number is truncated
// toward zero and limited to the 64-bit range (NaN gives 0); 0 for anything
// that is no number.
int64_t CFNumberPtrToInteger(const QVariant& value);
// The value of a Boolean; false for anything else.
bool CFBooleanPtrToBoolean(const QVariant& value);
// A date given as Core Foundation's absolute time (seconds since 1 January
// 2001 00:00:00 GMT, fractional, negative for earlier dates), in local time
// at the offset in force on that date.
QDateTime CFDatePtrToDate(double absoluteTime);

// The single-value conversion of the table; Nil for an invalid QVariant.
Variant CFTypeToVariant(const QVariant& value);

// The whole-dictionary conversion; nullptr for a value that is no
// dictionary (an invalid QVariant included). An empty dictionary gives an
// empty Dictionary.
DictionaryRef CFDictionaryRefToDictionary(const QVariant& value, bool nested, bool strict);
// The conversion of entries listed in order; a later key equal to an
// earlier one replaces its value.
DictionaryRef CreateDictionary(const QList<std::pair<QVariant, QVariant>>& entries, bool nested, bool strict);

// The printed text of a value, in the old property-list style: lists as
// "(\n    a,\n    b\n)", dictionaries as "{\n    key = value;\n}", texts
// quoted unless they are plain words, Booleans as 1 and 0, dates in GMT,
// bytes as "<01020304 05>".
QString Description(const QVariant& value);

} // namespace CFType
} // namespace kavio::OSLib

Q_DECLARE_METATYPE(kavio::OSLib::CFDictionaryValue)
