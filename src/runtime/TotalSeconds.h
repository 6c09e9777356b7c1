// Total seconds: how the program stores a moment as a number (the time of the
// last version check, for one): seconds since 1904-01-01 00:00 counted on the
// local wall clock, as a double. The wall clock, not elapsed time: a moment
// at 12:00 in July is stored as 12:00 and shown as 12:00 in every time zone,
// whatever the zone's offset was in 1904 or is in winter. These are the one
// conversion each way; nothing else counts from 1904.
//
// Threads: any thread.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

namespace kavio {

// Total seconds of a date-time, counted on its local wall clock.
double TotalSecondsOf(const QDateTime& when);
// The local date-time of total seconds.
QDateTime DateOfTotalSeconds(double totalSeconds);
// The local date and time of total seconds as the user's locale writes them
// short ("7/15/24 12:00 PM").
QString TotalSecondsText(double totalSeconds);

} // namespace kavio
