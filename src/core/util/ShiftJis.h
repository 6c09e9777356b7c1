// ShiftJis: text to and from Shift_JIS bytes, the encoding of the
// file-information templates' coded texts. The code page is Microsoft's
// (glibc iconv's "CP932"): it keeps every ASCII byte as ASCII ("\" and "~"
// too, which plain SHIFT_JIS turns into the yen sign and the overline) and
// knows the NEC and IBM extensions (①, ～).
//
// What the code page cannot hold becomes "?": a character without a
// Shift_JIS form when encoding, a byte that starts no valid character when
// decoding. Nothing is raised. Any thread.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>

namespace kavio::ShiftJis {

QByteArray FromUnicode(const QString& text);
QString ToUnicode(const QByteArray& bytes);

// The first or last `count` characters of Shift_JIS bytes, counted by
// characters, not bytes (a lead byte and its trail are one); the whole text
// when it is shorter, nothing for a count of 0 or less. A lead byte without
// its trail at the end counts as one character.
QByteArray LeftChars(const QByteArray& bytes, int64_t count);
QByteArray RightChars(const QByteArray& bytes, int64_t count);

} // namespace kavio::ShiftJis
