/*
 * Converts between date-times and seconds since 1904 by labelling local clock readings as UTC, so
 * that the subtraction meets no daylight-saving jump.
 */
#include "runtime/TotalSeconds.h"

#include <QtCore/QLocale>
#include <cmath>

namespace kavio {

namespace {

const QDateTime& Origin() {
    static const QDateTime origin(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC);
    return origin;
}

} // namespace

double TotalSecondsOf(const QDateTime& when) {
    const QDateTime local = when.toLocalTime();
    // The local wall clock read as if it were UTC, against 1904-01-01 00:00.
    const QDateTime wall(local.date(), local.time(), Qt::UTC);
    // Milliseconds keep the fraction: local 1904-01-02 00:00:00.500 gives 86400.5.
    return double(Origin().msecsTo(wall)) / 1000.0;
}

QDateTime DateOfTotalSeconds(double totalSeconds) {
    // Rounding instead of truncating keeps a double just under a whole millisecond from losing
    // one.
    const QDateTime wall = Origin().addMSecs(qint64(std::llround(totalSeconds * 1000.0)));
    return QDateTime(wall.date(), wall.time(), Qt::LocalTime);
}

QString TotalSecondsText(double totalSeconds) {
    const QDateTime when = DateOfTotalSeconds(totalSeconds);
    const QLocale locale = QLocale::system();
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), QLocale::ShortFormat);
}

} // namespace kavio
