/*
 * Decodes, compares, searches and maps texts as UTF-8 bytes, and turns values into text and text
 * into numbers. The text functions step through their input with one decoder, which takes at least
 * one byte each time, so they end on malformed input too. Comparing and searching fold each
 * decoded character first, so both agree on which characters are equal.
 */
#include "runtime/script/ScriptText.h"

#include <QtCore/QChar>
#include <algorithm>
#include <charconv>
#include <limits>

namespace kavio::script {

namespace {

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// What a character compares as: its case-folded code point; a stray byte
// past every code point.
char32_t Folded(const TextUnit& u) {
    // Adding 0x110000 keeps byte 0x80 (0x110080) apart from code point U+0080: a stray byte equals
    // only the same stray byte and sorts after every real character.
    if (!u.valid) return 0x110000 + u.code;
    if (u.code < 0x80) return u.code >= 'A' && u.code <= 'Z' ? u.code + 32 : u.code;
    return QChar::toCaseFolded(u.code);
}

void AppendUtf8(QByteArray& out, char32_t c) {
    if (c < 0x80) {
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

// The length of a number's digits from `at`: [0-9]*.
qsizetype Digits(const QByteArray& t, qsizetype at) {
    qsizetype n = 0;
    while (at + n < t.size() && t[at + n] >= '0' && t[at + n] <= '9') ++n;
    return n;
}

// Reads at most 16 digits and stops at the first other character: "FF" gives 15, then 15 * 16 + 15
// = 255. No digits give 0, and sixteen F's give -1.
double HexValue(const QByteArray& t, qsizetype at) {
    uint64_t v = 0;
    for (int n = 0; at < t.size() && n < 16; ++at, ++n) {
        const char c = t[at], lower = char(c | 0x20);
        const int d = c >= '0' && c <= '9' ? c - '0' : lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
        if (d < 0) break;
        v = v << 4 | uint64_t(d);
    }
    return double(int64_t(v)); // as the literal &h... reads: 64 bits, two's complement
}

} // namespace

// Needs at < end, since the first byte is read unchecked. The lead byte sets the length and the
// range of the second byte, which rules out overlong forms. C3 A9 gives 3, then 3 << 6 | 0x29 =
// 0xE9, size 2. A sequence that is cut short or broken yields its first byte alone as stray, so
// decoding resumes at the very next byte.
TextUnit TextUnitAt(const char* at, const char* end) {
    const auto* p = reinterpret_cast<const unsigned char*>(at);
    const auto* e = reinterpret_cast<const unsigned char*>(end);
    const unsigned char b = p[0];
    const TextUnit stray{b, 1, false};
    if (b < 0x80) return {b, 1, true};
    int size = 0;
    char32_t code = 0;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    if (b >= 0xC2 && b <= 0xDF) {
        size = 2, code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        size = 3, code = b & 0x0F;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        size = 4, code = b & 0x07;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F; // nothing past U+10FFFF
    } else {
        return stray;
    }
    // The length is tested first; p[1] may lie past the end otherwise.
    if (e - p < size || p[1] < low || p[1] > high) return stray;
    for (int i = 1; i < size; ++i) {
        if (!IsContinuation(p[i])) return stray;
        code = code << 6 | (p[i] & 0x3F);
    }
    return {code, size, true};
}

int64_t TextLength(QByteArrayView text) {
    int64_t n = 0;
    const char* end = text.end();
    for (const char* p = text.begin(); p < end; p += TextUnitAt(p, end).size) ++n;
    return n;
}

// Walks character by character, so the cost grows with count. A `from` outside the text is clamped
// to its ends, and the result never passes the end.
qsizetype TextOffset(QByteArrayView text, int64_t count, qsizetype from) {
    const char* begin = text.begin();
    const char* end = text.end();
    const char* p = begin + std::clamp<qsizetype>(from, 0, text.size());
    for (int64_t i = 0; i < count && p < end; ++i) p += TextUnitAt(p, end).size;
    return p - begin;
}

int CompareText(const QByteArray& a, const QByteArray& b) {
    const char *pa = a.constBegin(), *ea = a.constEnd();
    const char *pb = b.constBegin(), *eb = b.constEnd();
    while (pa < ea && pb < eb) {
        const TextUnit ua = TextUnitAt(pa, ea);
        const TextUnit ub = TextUnitAt(pb, eb);
        const char32_t fa = Folded(ua), fb = Folded(ub);
        if (fa != fb) return fa < fb ? -1 : 1;
        pa += ua.size;
        pb += ub.size;
    }
    // Reached when one text is a prefix of the other: the shorter comes first, so "ab" against
    // "abc" gives 0 - 1 = -1.
    return (pa < ea) - (pb < eb);
}

// Tries a match at each character start, never inside a sequence. An empty `find` matches at once
// at `from`, but gives -1 when `from` is at the end. The matched part can differ in bytes from
// `find`, because folding may join characters of different lengths (the Kelvin sign, 3 bytes,
// matches "k"), so find.size() is not a reliable match length.
qsizetype FindText(const QByteArray& text, const QByteArray& find, qsizetype from) {
    const char* begin = text.constBegin();
    const char* end = text.constEnd();
    const char* fend = find.constEnd();
    for (const char* start = begin + std::clamp<qsizetype>(from, 0, text.size()); start < end;
         start += TextUnitAt(start, end).size) {
        const char* p = start;
        const char* f = find.constBegin();
        while (f < fend && p < end) {
            const TextUnit up = TextUnitAt(p, end);
            const TextUnit uf = TextUnitAt(f, fend);
            if (Folded(up) != Folded(uf)) break;
            p += up.size;
            f += uf.size;
        }
        if (f == fend) return start - begin;
    }
    return -1;
}

QByteArray MapText(const QByteArray& text, char32_t (*map)(char32_t)) {
    QByteArray out;
    out.reserve(text.size());
    const char* end = text.constEnd();
    for (const char* p = text.constBegin(); p < end;) {
        const TextUnit u = TextUnitAt(p, end);
        if (u.valid) {
            AppendUtf8(out, map(u.code));
        } else {
            out.append(*p);
        }
        p += u.size;
    }
    return out;
}

QByteArray IntegerText(int64_t v) {
    return QByteArray::number(qlonglong(v));
}

QByteArray DoubleText(double v) {
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
    return QByteArray::number(v, 'g', 15);
}

QByteArray BooleanText(bool v) {
    return v ? QByteArrayLiteral("True") : QByteArrayLiteral("False");
}

QByteArray ColorText(ScriptColor v) {
    // Only the digits are upper-cased, and padding to eight keeps a zero alpha visible: 0xFF8000
    // gives "&h00FF8000".
    return "&h" + QByteArray::number(v.argb, 16).toUpper().rightJustified(8, '0');
}

double TextValue(const QByteArray& t) {
    qsizetype at = 0;
    while (at < t.size() && (t[at] == ' ' || t[at] == '\t')) ++at;
    if (at + 1 < t.size() && t[at] == '&' && (t[at + 1] | 0x20) == 'h') return HexValue(t, at + 2);
    double sign = 1;
    // The sign is taken off here because std::from_chars accepts no leading plus.
    if (at < t.size() && (t[at] == '+' || t[at] == '-')) sign = t[at++] == '-' ? -1 : 1;
    const qsizetype start = at;
    const qsizetype whole = Digits(t, at);
    at += whole;
    qsizetype fraction = 0;
    if (at < t.size() && t[at] == '.') fraction = Digits(t, at + 1), at += 1 + fraction;
    if (whole + fraction == 0) return 0;
    int64_t exponent = 0;
    // An "e" without digits after it is left out of the number, so "1e" and "1ex" both read as 1.
    if (at < t.size() && (t[at] | 0x20) == 'e') {
        qsizetype e = at + 1;
        const bool negative = e < t.size() && t[e] == '-';
        if (e < t.size() && (t[e] == '-' || t[e] == '+')) ++e;
        if (const qsizetype n = Digits(t, e); n > 0) {
            // Stopping once the exponent reaches 100000 keeps it below a million, so a long run of
            // digits cannot overflow it.
            for (qsizetype i = 0; i < n && exponent < 100000; ++i) exponent = exponent * 10 + (t[e + i] - '0');
            if (negative) exponent = -exponent;
            at = e + n;
        }
    }
    double v = 0;
    const auto [end, error] = std::from_chars(t.constData() + start, t.constData() + at, v);
    Q_UNUSED(end);
    // from_chars leaves v unchanged here and does not tell too large from too small. The digits
    // before the point plus the exponent decide: "1e400" gives 401 and infinity, "1e-400" gives
    // -399 and 0.
    if (error == std::errc::result_out_of_range) {
        // Past the Double range: its end when the number is large, else 0.
        v = whole + exponent > 1 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return sign * v;
}

} // namespace kavio::script
