// LogMng: the developer log. A switch (off at every start), two entry points
// that feed the log window while the switch is on, the remembered last error,
// and the break message the log window edits.
//
// The entry points may be called from any thread: they only queue the entry
// for the log window (opening it on the main thread when none is open).
#pragma once

#include "runtime/Clock.h"

#include <QtCore/QString>
#include <functional>

namespace kavio::LogMng {

// One entry on its way to the log window.
struct LogEntry {
    // msg first, sender second; takes the log's clock now.
    LogEntry(const QString& msg, const QString& sender, bool isError);

    double TimeMS = 0; // microseconds of the clock (the name is historical)
    QString Msg;
    QString Sender;
    bool IsError = false;
    QString Level = QStringLiteral("info");
};

// An informational entry (shown only while logging is on).
void AddToLog(const QString& sender, const QString& message);
// An error entry: shown while logging is on; remembered as the last error in
// any case. ErrMng::LogError is its caller.
void AddToLogAsErr(const QString& sender, const QString& message);
// Former name of AddToLogAsErr.
inline void AddErrorToLog(const QString& sender, const QString& message) { AddToLogAsErr(sender, message); }
// Called with every entry's message; compares nothing.
void CheckBreak(const QString& message);

// The switch: entries reach the log window only while it is on.
bool LogMng_ShouldShowLog();
void SetLogMng_ShouldShowLog(bool on);

// sender + "," + message of the latest error entry, and its sender.
QString LastErrLog();
QString LastSender();

// The break message, kept in the application preferences under
// "LogMng:BreakMsg": read and written through the store on every access.
QString BreakMsg();
void SetBreakMsg(const QString& text);

// The store behind BreakMsg. The application preferences bind it at start-up
// (AppPref_GetPref / AppPref_SetPref of "LogMng:BreakMsg"); until then, and
// after Bind with empty functions, an in-memory text is used.
using BreakMsgGetter = std::function<QString()>;
using BreakMsgSetter = std::function<void(const QString&)>;
void BindBreakMsgStore(BreakMsgGetter getter, BreakMsgSetter setter);

// The clock that stamps entries (microseconds). Empty restores the system clock.
void SetClock(ClockFn clock);
double Now();

} // namespace kavio::LogMng
