// PrefNumbers: how the preferences window reads a number typed into one of
// its fields. The text's leading decimal number counts (blanks before it
// and a sign allowed, a fraction too); a text that does not begin with one
// reads as 0. The field's text is left as typed while it is typed in (the
// window shows the number in force once the editing ends).
//
// Any thread; nothing here raises.
#pragma once

#include <QtCore/QString>
#include <cstdint>

namespace kavio::PrefNumbers {

// The leading number of the text; 0 when it begins with none.
double LeadingNumber(const QString& text);
// The value cut toward zero and held to the signed 64-bit range (NaN: 0).
int64_t ToInt64(double value);
// The field's value held to 1 .. upper, cut toward zero.
int64_t Bounded(const QString& text, double upper);
// The field's value at least 1, cut toward zero (no upper bound but 64 bits).
int64_t AtLeastOne(const QString& text);
// The field's value in KB as bytes (value x 1024, cut toward zero).
int64_t KilobytesToBytes(const QString& text);
// Bytes shown as whole KB, raised to the next whole number ("2" for 1536).
QString BytesToKilobytesText(int64_t bytes);

} // namespace kavio::PrefNumbers
