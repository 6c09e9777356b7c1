#include "core/errors/LogMng.h"

#include "core/errors/WinKavioLog.h"

#include <atomic>
#include <mutex>

namespace kavio::LogMng {

namespace {

std::atomic<bool> shouldShowLog{false};

struct State {
    std::mutex mutex;
    QString lastErrLog;
    QString lastSender;
    BreakMsgGetter breakGetter;
    BreakMsgSetter breakSetter;
    QString breakMemory; // used while no store is bound
    ClockFn clock;
};

State& state() {
    static State s;
    return s;
}

} // namespace

LogEntry::LogEntry(const QString& msg, const QString& sender, bool isError)
    : Msg(msg), Sender(sender), IsError(isError) {
    TimeMS = Now();
}

void AddToLog(const QString& sender, const QString& message) {
    if (shouldShowLog.load()) WinKavioLog::AddMsg(sender, message, false);
    CheckBreak(message);
}

void AddToLogAsErr(const QString& sender, const QString& message) {
    if (shouldShowLog.load()) WinKavioLog::AddMsg(sender, message, true);
    {
        std::lock_guard lock(state().mutex);
        state().lastErrLog = sender + QLatin1Char(',') + message;
        state().lastSender = sender;
    }
    CheckBreak(message);
}

void CheckBreak(const QString&) {
    // The break message is kept and edited, but nothing is compared with it.
}

bool LogMng_ShouldShowLog() { return shouldShowLog.load(); }
void SetLogMng_ShouldShowLog(bool on) { shouldShowLog.store(on); }

QString LastErrLog() {
    std::lock_guard lock(state().mutex);
    return state().lastErrLog;
}

QString LastSender() {
    std::lock_guard lock(state().mutex);
    return state().lastSender;
}

QString BreakMsg() {
    BreakMsgGetter getter;
    {
        std::lock_guard lock(state().mutex);
        if (!state().breakGetter) return state().breakMemory;
        getter = state().breakGetter;
    }
    return getter();
}

void SetBreakMsg(const QString& text) {
    BreakMsgSetter setter;
    {
        std::lock_guard lock(state().mutex);
        if (!state().breakSetter) {
            state().breakMemory = text;
            return;
        }
        setter = state().breakSetter;
    }
    setter(text);
}

void BindBreakMsgStore(BreakMsgGetter getter, BreakMsgSetter setter) {
    std::lock_guard lock(state().mutex);
    state().breakGetter = std::move(getter);
    state().breakSetter = std::move(setter);
}

void SetClock(ClockFn clock) {
    std::lock_guard lock(state().mutex);
    state().clock = std::move(clock);
}

double Now() {
    ClockFn clock;
    {
        std::lock_guard lock(state().mutex);
        clock = state().clock;
    }
    return clock ? clock() : Clock::Microseconds();
}

} // namespace kavio::LogMng
