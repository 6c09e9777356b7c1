// RuleText: the text functions the rename rules work with. A text is the
// UTF-8 of what the user typed or the exact bytes of a file name: its
// characters are code points, and a byte that belongs to no well-formed
// sequence counts as one character of its own and is kept unchanged. Texts
// compare, search, split and replace ignoring letter case, one code point at
// a time, as the script language's texts do (runtime/script/ScriptText.h,
// whose functions these build on).
//
// Pure functions: any thread.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavio::RuleText {

// Characters in the text.
int64_t Length(QByteArrayView text);

// A text as a string of characters, one unit each: a code point, or
// kStrayByte + the byte for a byte of no sequence. Unlike bytes, units can be
// cut and joined anywhere without two stray bytes joining into a character.
using Units = std::u32string;
constexpr char32_t kStrayByte = 0x110000;
Units ToUnits(QByteArrayView text);
QByteArray FromUnits(std::u32string_view units);

// True when the two texts are equal, letter case ignored.
bool Equal(const QByteArray& a, const QByteArray& b);
// The text split at every occurrence of `separator`, found from left to
// right without overlapping; empty pieces kept. An empty separator gives the
// text whole.
QList<QByteArray> Split(const QByteArray& text, const QByteArray& separator);
// Every occurrence of `find` (left to right, not overlapping) replaced.
QByteArray ReplaceAll(const QByteArray& text, const QByteArray& find, const QByteArray& with);
// Every ASCII space removed.
QByteArray WithoutSpaces(const QByteArray& text);

// The characters upper- or lower-cased one by one (one code point each).
QByteArray Uppercase(const QByteArray& text);
QByteArray Lowercase(const QByteArray& text);

// The number at the start of the text as the runtime reads it (blanks
// skipped, then a decimal number; 0 when there is none), truncated toward
// zero and kept within the 64-bit range.
int64_t LeadingInteger(const QByteArray& text);
// The number at the start of the text, as a real number.
double LeadingNumber(const QByteArray& text);
// True when the whole text, blanks around it aside, is one decimal number: a
// sign, digits with an optional fraction, an optional exponent.
bool IsNumber(const QByteArray& text);
// True for a non-empty text of the ASCII digits 0 to 9 only.
bool IsDigits(const QByteArray& text);

// A real number brought into the 64-bit range, truncated toward zero; 0 for
// not-a-number.
int64_t TruncatedInteger(double value);

} // namespace kavio::RuleText
