/*
 * Formats a number by taking the pattern apart, turning the absolute value into fixed decimals,
 * and editing the integer and fraction digits separately as text. Zeros are trimmed or padded
 * first, then groups are inserted, and the sign is decided last, because only the finished digits
 * tell whether anything but zero is left.
 */
#include "core/util/NumberFormat.h"

#include <cmath>

namespace kavio {

QString FormatNumber(double value, const QString& pattern) {
    // Split the pattern into prefix, number part and suffix.
    auto isPat = [](QChar c) { return c == '#' || c == '0' || c == ',' || c == '.'; };
    // Only the first run of pattern characters counts: "###,###.0KB" gives an empty prefix,
    // "###,###.0" and the suffix "KB". Later pattern characters stay literal in the suffix.
    qsizetype start = 0;
    while (start < pattern.size() && !isPat(pattern[start])) ++start;
    qsizetype end = start;
    while (end < pattern.size() && isPat(pattern[end])) ++end;
    const QString prefix = pattern.left(start), suffix = pattern.mid(end);
    const QString number = pattern.mid(start, end - start);

    const qsizetype dot = number.indexOf('.');
    const QString intPat = dot >= 0 ? number.left(dot) : number;
    const QString fracPat = dot >= 0 ? number.mid(dot + 1).remove(',') : QString();
    const bool grouping = intPat.contains(',');
    const int minInt = int(intPat.count('0'));
    const int maxFrac = int(fracPat.size());
    // Zeros up to the first "#" are compulsory decimals: "0.0#" has at least 1 and at most 2, so
    // 1.5 gives "1.5" and 1.25 gives "1.25".
    int minFrac = 0;
    for (QChar c : fracPat) {
        if (c == '0') ++minFrac; else break;
    }

    if (std::isnan(value)) return prefix + QStringLiteral("NaN") + suffix;
    const bool negative = value < 0;
    // Round half away from zero at the pattern's decimals.
    const QString fixed = QString::number(std::fabs(value), 'f', maxFrac);
    QString intDigits = fixed.section('.', 0, 0);
    QString fracDigits = maxFrac > 0 ? fixed.section('.', 1, 1) : QString();

    while (intDigits.size() > 1 && intDigits.startsWith('0')) intDigits.remove(0, 1);
    // A lone zero is dropped, and the padding below restores it only if the pattern has a "0": 0.5
    // is ".5" with "#.0" but "0.5" with "0.0".
    if (intDigits == QLatin1String("0")) intDigits.clear();
    while (intDigits.size() < minInt) intDigits.prepend('0');
    while (fracDigits.size() > minFrac && fracDigits.endsWith('0')) fracDigits.chop(1);

    // One comma anywhere in the integer part turns grouping on, in threes from the right: 1234567
    // becomes "1,234,567".
    if (grouping && intDigits.size() > 3) {
        QString grouped;
        const qsizetype n = intDigits.size();
        for (qsizetype i = 0; i < n; ++i) {
            grouped += intDigits[i];
            const qsizetype left = n - 1 - i;
            if (left > 0 && left % 3 == 0) grouped += ',';
        }
        intDigits = grouped;
    }
    QString body = intDigits;
    // The point appears only with decimals behind it: 3 with "0.#" is "3".
    if (!fracDigits.isEmpty()) body += '.' + fracDigits;
    if (body.isEmpty()) body = QStringLiteral("0");
    // A negative value that rounds to zero loses its minus: -0.04 with "0.0" gives "0.0".
    const bool allZero = !std::any_of(body.begin(), body.end(), [](QChar c) { return c >= '1' && c <= '9'; });
    // A "+" before the digits shows the sign, "+" also for zero.
    const qsizetype plus = prefix.indexOf(QLatin1Char('+'));
    // The sign replaces the first plus in place, so -2.5 with "+0.0" gives "-2.5", not "+-2.5".
    if (plus >= 0) {
        QString signedPrefix = prefix;
        signedPrefix[plus] = negative && !allZero ? QLatin1Char('-') : QLatin1Char('+');
        return signedPrefix + body + suffix;
    }
    if (negative && !allZero) body.prepend('-');
    return prefix + body + suffix;
}

} // namespace kavio
