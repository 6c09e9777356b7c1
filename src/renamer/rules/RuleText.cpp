/*
 * Gives the rename rules their text operations, on top of the script language's own functions for
 * finding, comparing and measuring. Split and ReplaceAll share one search step that yields a byte
 * range, and both advance past that range before searching on. ToUnits and FromUnits form a pair
 * for code that cuts texts by character, and the number functions either read a leading number or
 * test the whole text. Nothing is kept between calls.
 */
#include "renamer/rules/RuleText.h"

#include "runtime/script/ScriptText.h"

#include <QtCore/QChar>
#include <cmath>
#include <limits>

namespace kavio::RuleText {

namespace {

// Where `find` stands in `text` from byte `from` on, and how many bytes of
// the text it covers there (letter case may change a character's size).
struct Occurrence {
    qsizetype at = -1;
    qsizetype size = 0;
};

// `findChars` is the length of `find` in characters, counted once by the caller instead of at
// every search. The size returned is measured in `text`: it is the bytes that many characters take
// from the match on, which may differ from the size of `find`.
Occurrence FindFrom(const QByteArray& text, const QByteArray& find, int64_t findChars, qsizetype from) {
    const qsizetype at = script::FindText(text, find, from);
    if (at < 0) return {};
    return {at, script::TextOffset(text, findChars, at) - at};
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

qsizetype DigitRun(const QByteArray& t, qsizetype at) {
    qsizetype n = 0;
    while (at + n < t.size() && t[at + n] >= '0' && t[at + n] <= '9') ++n;
    return n;
}

} // namespace

int64_t Length(QByteArrayView text) {
    return script::TextLength(text);
}

// The byte count is an upper bound for the units, as a unit takes at least one byte.
Units ToUnits(QByteArrayView text) {
    Units units;
    units.reserve(size_t(text.size()));
    const char* end = text.end();
    for (const char* p = text.begin(); p < end;) {
        const script::TextUnit u = script::TextUnitAt(p, end);
        // Stray bytes land above the last code point, 0x10FFFF, so they cannot be mistaken for a
        // character: byte 0xFF becomes 0x1100FF.
        units.push_back(u.valid ? u.code : kStrayByte + u.code);
        p += u.size;
    }
    return units;
}

// The inverse of ToUnits, writing UTF-8 by hand. U+3042 takes the three-byte branch and gives E3
// 81 82.
QByteArray FromUnits(std::u32string_view units) {
    QByteArray out;
    out.reserve(qsizetype(units.size()));
    for (const char32_t c : units) {
        // Tested first because stray units are the largest values; further down they would be
        // written as four-byte sequences and the original byte would be lost.
        if (c >= kStrayByte) {
            out.append(char(c - kStrayByte));
        } else if (c < 0x80) {
            out.append(char(c));
        } else if (c < 0x800) {
            out.append(char(0xC0 | (c >> 6))).append(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.append(char(0xE0 | (c >> 12))).append(char(0x80 | ((c >> 6) & 0x3F))).append(char(0x80 | (c & 0x3F)));
        } else {
            out.append(char(0xF0 | (c >> 18)))
                .append(char(0x80 | ((c >> 12) & 0x3F)))
                .append(char(0x80 | ((c >> 6) & 0x3F)))
                .append(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

bool Equal(const QByteArray& a, const QByteArray& b) {
    return script::CompareText(a, b) == 0;
}

QList<QByteArray> Split(const QByteArray& text, const QByteArray& separator) {
    // An empty separator covers no bytes, so the loop below would never move forward.
    if (separator.isEmpty()) return {text};
    const int64_t chars = Length(separator);
    QList<QByteArray> pieces;
    qsizetype from = 0;
    for (;;) {
        const Occurrence o = FindFrom(text, separator, chars, from);
        if (o.at < 0) break;
        pieces.append(text.mid(from, o.at - from));
        from = o.at + o.size;
    }
    // The rest after the last match is added even when empty, so the list has one piece more than
    // there are matches: "a--b" split at "-" gives "a", "" and "b".
    pieces.append(text.mid(from));
    return pieces;
}

// The replacement is not searched again: "aa" replaced by "a" in "aaa" gives "aa", the new "a"
// followed by the one left over.
QByteArray ReplaceAll(const QByteArray& text, const QByteArray& find, const QByteArray& with) {
    if (find.isEmpty()) return text;
    const int64_t chars = Length(find);
    QByteArray out;
    qsizetype from = 0;
    for (;;) {
        const Occurrence o = FindFrom(text, find, chars, from);
        if (o.at < 0) break;
        out.append(text.constData() + from, o.at - from).append(with);
        from = o.at + o.size;
    }
    // A match covers at least one byte, so `from` is still 0 only when nothing was found.
    if (from == 0) return text;
    return out.append(text.constData() + from, text.size() - from);
}

QByteArray WithoutSpaces(const QByteArray& text) {
    QByteArray out = text;
    out.replace(' ', QByteArray());
    return out;
}

QByteArray Uppercase(const QByteArray& text) {
    return script::MapText(text, [](char32_t c) { return QChar::toUpper(c); });
}

QByteArray Lowercase(const QByteArray& text) {
    return script::MapText(text, [](char32_t c) { return QChar::toLower(c); });
}

double LeadingNumber(const QByteArray& text) {
    return script::TextValue(text);
}

// The value passes through a double, so whole numbers are exact up to 2^53.
int64_t LeadingInteger(const QByteArray& text) {
    return TruncatedInteger(LeadingNumber(text));
}

// Converting a double outside the range to an integer is undefined in C++, hence the tests before
// the cast. -2.9 gives -2, and 1e30 gives the largest 64-bit integer.
int64_t TruncatedInteger(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is the first double past the range.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) return std::numeric_limits<int64_t>::max();
    if (value <= -kLimit) return std::numeric_limits<int64_t>::min();
    return int64_t(value);
}

// Moves `at` over each part in turn. "-.5e+3" passes: sign, no whole digits, one fraction digit,
// signed exponent. "1." passes as well, while "." has no digit and "1e" has no exponent digits.
bool IsNumber(const QByteArray& t) {
    qsizetype at = 0, end = t.size();
    while (at < end && IsBlank(t[at])) ++at;
    while (end > at && IsBlank(t[end - 1])) --end;
    if (at < end && (t[at] == '+' || t[at] == '-')) ++at;
    const qsizetype whole = DigitRun(t, at);
    at += whole;
    qsizetype fraction = 0;
    if (at < end && t[at] == '.') fraction = DigitRun(t, at + 1), at += 1 + fraction;
    if (whole + fraction == 0) return false;
    // Setting bit 0x20 turns 'E' into 'e', so both cases are taken.
    if (at < end && (t[at] | 0x20) == 'e') {
        qsizetype e = at + 1;
        if (e < end && (t[e] == '+' || t[e] == '-')) ++e;
        const qsizetype digits = DigitRun(t, e);
        if (digits == 0) return false;
        at = e + digits;
    }
    // Whatever is left over, as in "12a" or "1 2", makes the text no number.
    return at == end;
}

bool IsDigits(const QByteArray& text) {
    return !text.isEmpty() && DigitRun(text, 0) == text.size();
}

} // namespace kavio::RuleText
