// ErrMng: the one module through which every part of the program reports what
// went wrong. Three grades:
//  - LogError: a recoverable error; the developer log and the system log
//    (informational). Nothing is shown, the caller goes on.
//  - Error(message): a serious error; the system log (error), then a stop
//    dialog offering to quit or to continue.
//  - Error(exception): an exception nothing caught; the system log with its
//    stack, then the error report (continue or quit).
// Every entry point may be called from any thread; dialogs are shown on the
// main thread while the caller waits.
#pragma once

#include "runtime/RuntimeException.h"

#include <QtCore/QString>
#include <exception>
#include <functional>
#include <memory>

namespace kavio {

namespace ErrMng {

// The program's own exception: carries the exception that led to it, so the
// error report can follow the whole chain.
class KavioException : public RuntimeException {
public:
    KavioException() = default;
    KavioException(QString message, int errorNumber) : RuntimeException(std::move(message), errorNumber) {}
    // cause may be null. Inside a catch block pass std::current_exception().
    KavioException(QString message, int errorNumber, std::exception_ptr cause);

    QString FullTypeName() const override { return QStringLiteral("ErrMng.KavioException"); }

    // The exception that led to this one, or null.
    const std::exception* Cause() const { return causeObject_; }
    // The cause as a runtime exception, or null (none, or a foreign one).
    const RuntimeException* CauseAsRuntime() const { return dynamic_cast<const RuntimeException*>(causeObject_); }
    std::exception_ptr CausePtr() const { return cause_; }
    void SetCause(std::exception_ptr cause);

private:
    std::exception_ptr cause_;
    const std::exception* causeObject_ = nullptr;
};

// System-log levels used by the program.
constexpr int kLevelError = 1003;
constexpr int kLevelWarning = 1004;
constexpr int kLevelInfo = 1006;

// ---- Reporting ----------------------------------------------------------

// A recoverable error: an error entry in the developer log and the system-log
// line "[err] sender=<sender>,msg=<message>" at the informational level.
void LogError(const QString& sender, const QString& message);
// A caught exception: logged as "Exception:" + full type name + ";" + message.
void LogError(const QString& sender, const std::exception& e);
// Inside a catch block whose caller goes on with the result its contract
// gives for an error: an informational developer-log line
// "<what>: <the caught exception's message>" ("an exception of unknown type"
// for a throw that is no std::exception). Nothing reaches the system log.
// Outside a catch block it writes "<what>: no exception".
void LogCaught(const QString& sender, const QString& what);

// A serious error the user must see: "[err] msg=<message>" at the error level,
// then the stop dialog (quit / continue). Returns once the user answered;
// after quit the program has been asked to quit.
void Error(const QString& message);
// An exception that reached the application object: its message and stack at
// the error level, then the error report. Returns true: the exception counts
// as handled.
bool Error(const std::exception& e);

// Writes text unchanged (line breaks included) to the system log at level.
void Syslog(int level, const QString& text);
// Writes the exception's message, CR, "stacktrace:", CR and its stack lines,
// each beginning with two spaces. A null exception writes nothing.
void Syslog(int level, const std::exception* exception);

// ---- Names of exceptions ------------------------------------------------

// The dotted full type name ("ErrMng.KavioException"); for exceptions that
// are not ours, the demangled C++ type name ("std::bad_alloc").
QString FullTypeName(const std::exception& e);
// The exception's message (Message() of ours, what() of others).
QString MessageOf(const std::exception& e);

// ---- The application object's guard ---------------------------------------

// Runs deliver (the delivery of one event) and keeps every exception from
// reaching the event loop: an exception goes to Error(exception); a failure
// of that report is written to the system log. Returns deliver's result, or
// false after an exception.
bool RunGuarded(const std::function<bool()>& deliver);

// ---- Replaceable links (start-up code and tests set them) -----------------

// Where system-log text goes. Default: syslog(3), LOG_ERR / LOG_WARNING /
// LOG_INFO for 1003 / 1004 / 1006 (level - 1000 in general).
using SyslogSink = std::function<void(int level, const QString& text)>;
// Installs sink; an empty function restores the default. Returns the old one.
SyslogSink SetSyslogSink(SyslogSink sink);

// Asks the program to quit with the exit code. Default: the event loop of
// the main thread is told to exit (the application's quit handling runs).
using QuitHook = std::function<void(int exitCode)>;
QuitHook SetQuitHook(QuitHook hook);

// Sleeps the calling thread (ms). Default: QThread::msleep.
using SleepHook = std::function<void(int ms)>;
SleepHook SetSleepHook(SleepHook hook);

// Shows the error report of an exception modally on the main thread and
// returns true when the user chose to quit. The error-report window
// registers itself here at start-up; until then the stop dialog is shown
// with the exception's type and message.
using ExceptionWindow = std::function<bool(const RuntimeException& exception)>;
ExceptionWindow SetExceptionWindow(ExceptionWindow window);

} // namespace ErrMng

// Raised by the main-thread hand-off when a synchronous call cannot be made
// safely; it ends in ErrMng::Error with the exception.
KAVIO_DECLARE_EXCEPTION(SafePropException, RuntimeException, "SafePropException")

} // namespace kavio
