// Texts of the script language: a String holds bytes, the UTF-8 of its text,
// and stays binary-safe. Its characters are the code points of that UTF-8;
// a byte that is no part of a well-formed sequence counts as one character of
// its own and is kept unchanged by every function here. Texts compare
// ignoring letter case (per code point, Unicode's simple case folding).
//
// Also the text the language gives a value (Print, Str).
//
// Pure functions: any thread.
#pragma once

#include "runtime/script/ScriptValue.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <cstdint>

namespace kavio::script {

// One character of a text: a code point, or a byte of no sequence.
struct TextUnit {
    char32_t code = 0; // the code point; the byte itself for a stray byte
    int size = 1;      // its bytes
    bool valid = true; // false for a stray byte
};

TextUnit TextUnitAt(const char* at, const char* end);

// Characters in the text.
int64_t TextLength(QByteArrayView text);
// The byte where the character `count` characters after the byte `from`
// starts; the end of the text when it has no more; `from` for a count of 0
// or less.
qsizetype TextOffset(QByteArrayView text, int64_t count, qsizetype from = 0);
// <0, 0, >0 as a comes before, equals or follows b, letter case ignored.
int CompareText(const QByteArray& a, const QByteArray& b);
// Where `find` first stands in `text` from the byte `from` on, letter case
// ignored: its byte, or -1.
qsizetype FindText(const QByteArray& text, const QByteArray& find, qsizetype from);
// Each character mapped: code points through `map`, stray bytes unchanged.
QByteArray MapText(const QByteArray& text, char32_t (*map)(char32_t));

// The text of a value, as Print shows it: "12", "0.5", "1e+20", "True",
// "&h00FF8000" (alpha, red, green, blue), the bytes of a String.
QByteArray IntegerText(int64_t v);
QByteArray DoubleText(double v);
QByteArray BooleanText(bool v);
QByteArray ColorText(ScriptColor v);

// The number at the start of a text, as Val reads it: blanks skipped, then a
// decimal number with an optional sign, fraction and exponent, or "&h" and
// hexadecimal digits; 0 when there is none.
double TextValue(const QByteArray& text);

} // namespace kavio::script
