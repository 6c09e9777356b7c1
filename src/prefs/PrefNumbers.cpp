/*
 * Turns typed text into bounded whole numbers. LeadingNumber reads a double, the field functions
 * scale or bound it, and ToInt64 makes the final cut, so limits apply before the fraction is
 * dropped.
 */
#include "prefs/PrefNumbers.h"

#include <QtCore/QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kavio::PrefNumbers {

double LeadingNumber(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) ++i;
    qsizetype digits = 0;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') ++i, ++digits;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') ++i, ++digits;
    }
    // A lone sign or point has no digits and reads as 0; "-12.5kb" reads as -12.5.
    if (digits == 0) return 0.0;
    bool ok = false;
    const double value = QLocale::c().toDouble(text.mid(start, i - start), &ok);
    return ok ? value : 0.0;
}

int64_t ToInt64(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is the first double past the largest int64.
    constexpr double kPrefNumbersTwo63 = 9223372036854775808.0;
    if (value >= kPrefNumbersTwo63) return std::numeric_limits<int64_t>::max();
    // Casting a double outside the int64 range is undefined, hence both checks before the cast.
    if (value <= -kPrefNumbersTwo63) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::trunc(value));
}

int64_t Bounded(const QString& text, double upper) {
    // The lower bound is applied last, so an upper below 1 still gives 1.
    return ToInt64(std::max(1.0, std::min(upper, LeadingNumber(text))));
}

int64_t AtLeastOne(const QString& text) { return ToInt64(std::max(1.0, LeadingNumber(text))); }

// Scaled before the cut, so "1.5" gives 1536.
int64_t KilobytesToBytes(const QString& text) { return ToInt64(LeadingNumber(text) * 1024.0); }

QString BytesToKilobytesText(int64_t bytes) {
    return QString::number(ToInt64(std::ceil(static_cast<double>(bytes) / 1024.0)));
}

} // namespace kavio::PrefNumbers
