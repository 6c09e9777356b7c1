/*
 * Reads numbers and colours from theme text, taking as much of the start as makes sense and
 * ignoring the rest. Val does the parsing; IntVal saturates its answer to 64 bits, and both colour
 * readers pass their fields through Val and then Component, which clamps to a byte. Text that is
 * no number becomes 0, while a hash colour that is too short raises. The functions keep no state
 * between calls.
 */
#include "style/StyleText.h"

#include "runtime/RuntimeException.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kavio::StyleText {

namespace {

bool IsDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

uint8_t Component(double value) {
    const double t = std::trunc(value);
    if (!(t > 0)) return 0;
    return t >= 255 ? 255 : uint8_t(t);
}

} // namespace

double Val(const QString& text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t'))) ++i;
    if (i + 1 < n && text.at(i) == QLatin1Char('&') &&
        (text.at(i + 1) == QLatin1Char('h') || text.at(i + 1) == QLatin1Char('H'))) {
        // Hexadecimal: at most 16 digits, read as an unsigned 64-bit pattern.
        uint64_t value = 0;
        int digits = 0;
        // Sixteen digits fill the 64 bits; a seventeenth would shift the first one out.
        for (qsizetype j = i + 2; j < n && digits < 16; ++j, ++digits) {
            const int d = HexDigit(text.at(j));
            if (d < 0) break;
            value = (value << 4) | uint64_t(d);
        }
        // The pattern is reinterpreted as signed, so "&hFF" is 255 but sixteen F digits give -1.
        return double(int64_t(value));
    }
    const qsizetype start = i;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) ++i;
    qsizetype digits = 0;
    while (i < n && IsDigit(text.at(i))) ++i, ++digits;
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && IsDigit(text.at(i))) ++i, ++digits;
    }
    // Digits on either side of the point suffice: "5." and ".5" pass, a lone "-" or "." gives 0.
    if (digits == 0) return 0.0;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-'))) ++j;
        qsizetype expDigits = 0;
        while (j < n && IsDigit(text.at(j))) ++j, ++expDigits;
        // The exponent counts only when a digit follows: "2e3" is 2000, "2em" is 2.
        if (expDigits > 0) i = j;
    }
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    // Qt clears ok on overflow too but returns infinity, which is kept so that IntVal can saturate
    // it.
    if (!ok && !std::isinf(value)) return 0.0;
    return value;
}

int64_t IntVal(const QString& text) {
    const double t = std::trunc(Val(text));
    if (std::isnan(t)) return 0;
    // The limit lies slightly below 2^63 (about 9.22e18), so the cast below stays in range.
    if (t >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (t <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return int64_t(t);
}

bool IsColorText(const QString& text) {
    return text.size() >= 2 && text.at(0) == QLatin1Char('&') &&
           (text.at(1) == QLatin1Char('c') || text.at(1) == QLatin1Char('C'));
}

Color HashColor(const QString& text) {
    if (text.size() < 8) {
        throw OutOfBoundsException(QStringLiteral("colour text \"%1\" is shorter than &cRRGGBB").arg(text));
    }
    // For "&cFF8000" the pairs at 2, 4 and 6 read "&hFF", "&h80" and "&h00", giving 255, 128 and
    // 0. A pair such as "1G" reads as 1.
    auto pair = [&](int first) { return Component(Val(QStringLiteral("&h") + text.mid(first, 2))); };
    return Color{pair(2), pair(4), pair(6), 255};
}

Color CommaColor(const QString& text) {
    const QStringList fields = text.split(QLatin1Char(','));
    // "300,-5" gives 255, 0 and, for the missing third field, 0.
    auto field = [&](int k) { return k < fields.size() ? Component(Val(fields.at(k))) : uint8_t(0); };
    return Color{field(0), field(1), field(2), 255};
}

} // namespace kavio::StyleText
