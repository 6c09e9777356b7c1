/*
 * Reads the number at the start of a text, dropping its fraction and ignoring what follows; a text
 * without one gives 0.
 */
#include "core/prefs/PrefsText.h"

#include <cmath>
#include <limits>

namespace kavio::PrefsText {

int64_t LeadingInteger(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace()) ++i;
    const qsizetype start = i;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) ++i;
    qsizetype digits = 0;
    while (i < n && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9') ++i, ++digits;
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9') ++i, ++digits;
    }
    // Digits on either side of the point count, so ".5" is a number and "-." is not.
    if (digits == 0) return 0;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-'))) ++j;
        qsizetype expDigits = 0;
        while (j < n && text.at(j).unicode() >= '0' && text.at(j).unicode() <= '9') ++j, ++expDigits;
        // "12e2" gives 1200, but "12em" stops at 12.
        if (expDigits > 0) i = j;
    }
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    // An overflow such as "1e999" is infinite and goes on to the limits below.
    if (!ok && !std::isinf(value)) return 0;
    const double truncated = std::trunc(value);
    // Converting a double beyond the int64_t range is undefined, hence the limits.
    if (truncated >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (truncated <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return int64_t(truncated);
}

} // namespace kavio::PrefsText
