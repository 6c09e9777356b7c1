/*
 * Turns errors into system-log lines, developer-log entries and dialogs, and ends the program when
 * the user asks for it. RunGuarded catches what escapes an event and passes it to Error, which
 * logs first, then shows the report window and may quit. The system-log sink, quit, sleep and
 * window steps go through replaceable functions kept in one mutex-guarded Links object, where an
 * empty function stands for the default. Exceptions of foreign types are wrapped, so that the
 * window always receives a RuntimeException.
 */
#include "core/errors/ErrMng.h"

#include "core/errors/LogMng.h"
#include "core/errors/ModMessage.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "messages/MC.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <cxxabi.h>
#include <cstdlib>
#include <mutex>
#include <syslog.h>
#include <typeinfo>

namespace kavio::ErrMng {

namespace {

void DefaultSyslog(int level, const QString& text) {
    // The levels 1000 (emergency) to 1007 (debug) map onto syslog's 0 to 7.
    int priority = level - 1000;
    // Levels outside the range are clamped: 1003 gives 3, 999 gives -1 and is raised to 0, 1010
    // gives 10 and is lowered to 7.
    if (priority < LOG_EMERG) priority = LOG_EMERG;
    if (priority > LOG_DEBUG) priority = LOG_DEBUG;
    const QByteArray bytes = text.toUtf8();
    // The text is passed as an argument, not as the format, so a percent sign in a message is
    // printed and not interpreted.
    syslog(priority, "%s", bytes.constData());
}

void DefaultQuit(int exitCode) {
    if (MainThreadCallbackExecutor::IsMainThread()) {
        QCoreApplication::exit(exitCode);
    } else {
        // The exit code is captured by value because the posted function may run after this one
        // has returned.
        MainThreadCallbackExecutor::Post([exitCode] { QCoreApplication::exit(exitCode); });
    }
}

void DefaultSleep(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

// Until the error report registers itself: the stop dialog with the
// exception's type and message.
bool DefaultExceptionWindow(const RuntimeException& e) {
    const QString explanation = MC::ErrDetail_c() + QChar(13) + QStringLiteral("Exception:") + e.FullTypeName() +
                                QLatin1Char(';') + e.Message();
    return ModMessage::Msg_ShowMessage(MC::Msg_ErrMng_ExceptionMsg(), explanation, MC::Quit(), MC::mContinue(), 3);
}

struct Links {
    std::mutex mutex;
    SyslogSink sink;
    QuitHook quit;
    SleepHook sleep;
    ExceptionWindow exceptionWindow;
};

// Built on first use, so a hook can be installed even during static initialisation of another
// source file.
Links& links() {
    static Links l;
    return l;
}

// Returns a copy, so the caller runs the function after the lock is released. A hook may therefore
// call one of the Set functions itself without deadlocking on the mutex.
template <class F>
F Current(F Links::*member, F fallback) {
    std::lock_guard lock(links().mutex);
    const F& f = links().*member;
    return f ? f : fallback;
}

template <class F>
F Replace(F Links::*member, F fn) {
    std::lock_guard lock(links().mutex);
    // The old function is handed out, not destroyed here, so the destructors of its captures run
    // outside the lock.
    F old = std::move(links().*member);
    links().*member = std::move(fn);
    return old;
}

// An exception that is not one of ours, seen as one: its C++ type name, its
// what() text, and no stack (it was not captured where it was raised).
class ForeignException : public RuntimeException {
public:
    // The message and type name are copied out of e, so the wrapper does not depend on e
    // afterwards.
    explicit ForeignException(const std::exception& e) : RuntimeException(MessageOf(e)), typeName_(ErrMng::FullTypeName(e)) {
        SetStack({});
    }
    QString FullTypeName() const override { return typeName_; }

private:
    QString typeName_;
};

void QuitAfterReport(bool sleepFirst) {
    // The pause blocks the calling thread for one second before the quit hook runs.
    if (sleepFirst) Current(&Links::sleep, SleepHook(DefaultSleep))(1000);
    Current(&Links::quit, QuitHook(DefaultQuit))(0);
}

} // namespace

// ---- KavioException -----------------------------------------------------

KavioException::KavioException(QString message, int errorNumber, std::exception_ptr cause)
    : RuntimeException(std::move(message), errorNumber) {
    SetCause(std::move(cause));
}

void KavioException::SetCause(std::exception_ptr cause) {
    cause_ = std::move(cause);
    // Cleared before the early return, so that setting a null cause leaves no pointer to the
    // exception just released.
    causeObject_ = nullptr;
    if (!cause_) return;
    // rethrow_exception raises the very object the pointer holds, so the
    // address stays valid for as long as cause_ keeps it.
    try {
        std::rethrow_exception(cause_);
    } catch (const std::exception& e) {
        causeObject_ = &e;
    } catch (...) {
        // A cause of another type has no object to point at: cause_ keeps it.
    }
}

// ---- Names --------------------------------------------------------------

QString FullTypeName(const std::exception& e) {
    if (const auto* re = dynamic_cast<const RuntimeException*>(&e)) return re->FullTypeName();
    const char* mangled = typeid(e).name();
    int status = 0;
    // The demangled name is allocated with malloc and must be released with free, after QString
    // has copied it. If demangling fails, the mangled name is used, and free accepts the null
    // pointer.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    return name;
}

QString MessageOf(const std::exception& e) {
    if (const auto* re = dynamic_cast<const RuntimeException*>(&e)) return re->Message();
    return QString::fromUtf8(e.what());
}

void LogCaught(const QString& sender, const QString& what) {
    QString why = QStringLiteral("no exception");
    // A bare throw with no exception being handled would call std::terminate, hence this test
    // first.
    if (std::current_exception()) {
        try {
            throw;
        } catch (const std::exception& e) {
            why = MessageOf(e);
        } catch (...) {
            why = QStringLiteral("an exception of unknown type");
        }
    }
    LogMng::AddToLog(sender, what + QStringLiteral(": ") + why);
}

// ---- System log ---------------------------------------------------------

void Syslog(int level, const QString& text) { Current(&Links::sink, SyslogSink(DefaultSyslog))(level, text); }

void Syslog(int level, const std::exception* exception) {
    if (!exception) return;
    const QString cr(QChar(13));
    QStringList stack;
    if (const auto* re = dynamic_cast<const RuntimeException*>(exception)) stack = re->Stack();
    // The prefix indents the first stack line and the separator indents the others: lines a and b
    // become "  a", CR, "  b". A foreign exception has no stack, so its text ends with the two
    // spaces.
    const QString text = MessageOf(*exception) + cr + QStringLiteral("stacktrace:") + cr + QStringLiteral("  ") +
                         stack.join(cr + QStringLiteral("  "));
    Syslog(level, text);
}

// ---- Reporting ----------------------------------------------------------

void LogError(const QString& sender, const QString& message) {
    LogMng::AddToLogAsErr(sender, message);
    Syslog(kLevelInfo, QStringLiteral("[err] sender=") + sender + QStringLiteral(",msg=") + message);
}

void LogError(const QString& sender, const std::exception& e) {
    // For example, a std::runtime_error with the text "x" is logged as
    // "Exception:std::runtime_error;x".
    LogError(sender, QStringLiteral("Exception:") + FullTypeName(e) + QLatin1Char(';') + MessageOf(e));
}

void Error(const QString& message) {
    const QString mainText = MC::Msg_ErrMng_ExceptionMsg();
    const QString explanation = MC::ErrDetail_c() + QChar(13) + message;
    Syslog(kLevelError, QStringLiteral("[err] msg=") + message);
    // The dialog hops to the main thread itself when called from a worker.
    if (ModMessage::Msg_ShowMessage(mainText, explanation, MC::Quit(), MC::mContinue(), 3)) {
        QuitAfterReport(false);
    }
}

bool Error(const std::exception& e) {
    // Logged before the window is prepared, so the record exists even if showing the report fails.
    Syslog(kLevelError, &e);
    // Declared at function level because runtime may point into it until the window has closed.
    std::unique_ptr<ForeignException> foreign;
    const auto* runtime = dynamic_cast<const RuntimeException*>(&e);
    if (!runtime) {
        foreign = std::make_unique<ForeignException>(e);
        runtime = foreign.get();
    }
    const ExceptionWindow window = Current(&Links::exceptionWindow, ExceptionWindow(DefaultExceptionWindow));
    // The report is a window: it is shown on the main thread while a worker
    // waits. Call hands a failure inside back to us.
    const bool quit =
        MainThreadCallbackExecutor::Call<bool>([&window, runtime] { return window(*runtime); }).value_or(false);
    if (quit) QuitAfterReport(true);
    return true;
}

bool RunGuarded(const std::function<bool()>& deliver) {
    auto reportFailure = [](const QString& what) {
        Syslog(kLevelError, QStringLiteral("[err] msg=Failed to report an exception:") + what);
    };
    // Error runs inside a catch handler below, so an exception thrown by it would leave
    // RunGuarded. This inner try stops that, and the failure goes to the system log alone, since
    // opening another dialog could fail the same way.
    auto report = [&](const std::exception& e) {
        try {
            Error(e);
        } catch (const std::exception& inner) {
            reportFailure(MessageOf(inner));
        } catch (...) {
            reportFailure(QStringLiteral("unknown"));
        }
    };
    try {
        return deliver();
    } catch (const std::exception& e) {
        report(e);
    } catch (...) {
        // Error needs a std::exception, so a thrown value of another type is represented by a
        // substitute whose message says the type is unknown.
        report(RuntimeException(QStringLiteral("An exception of unknown type")));
    }
    return false;
}

// ---- Links --------------------------------------------------------------

SyslogSink SetSyslogSink(SyslogSink sink) { return Replace(&Links::sink, std::move(sink)); }
QuitHook SetQuitHook(QuitHook hook) { return Replace(&Links::quit, std::move(hook)); }
SleepHook SetSleepHook(SleepHook hook) { return Replace(&Links::sleep, std::move(hook)); }
ExceptionWindow SetExceptionWindow(ExceptionWindow window) {
    return Replace(&Links::exceptionWindow, std::move(window));
}

} // namespace kavio::ErrMng
