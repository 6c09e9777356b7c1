// MouseWatcher: polls the mouse on a repeating timer of the main thread until
// a condition holds or a time-out passes, then executes one of two callbacks
// once and stops. While it watches it holds itself, so its creator need not
// keep it.
//
// Wait kinds (compared ignoring case):
//   "mousedown"  the button is down
//   "mouseup"    the button is up
//   "mousepress" the button has been held for more than MinPressMilisec
//   "mousestop"  the pointer is on the same pixel as at the previous tick
// Any other word never holds: only the time-out can end that watch.
#pragma once

#include "core/geometry/Coordinates.h"
#include "core/input/MouseState.h"
#include "core/threads/MivoCallback.h"
#include "runtime/Clock.h"

#include <QtCore/QString>
#include <QtCore/QTimer>
#include <cstdint>
#include <memory>

namespace kavio {

class MouseWatcher {
public:
    // Starts watching at once. timeoutMillis <= 0 means no time-out. Either
    // callback may be null. The clock (microseconds) and the mouse default to
    // the system's.
    static std::shared_ptr<MouseWatcher> Start(const QString& waitKind, MivoCallbackRef onCondition,
                                               int64_t timeoutMillis, MivoCallbackRef onTimeout, int periodMillis,
                                               ClockFn clock = {}, std::shared_ptr<const MouseState> mouse = {});
    MouseWatcher(const MouseWatcher&) = delete;
    MouseWatcher& operator=(const MouseWatcher&) = delete;

    // Stops watching without executing anything.
    void Cancel();
    // One poll, as the timer runs it.
    void Tick();
    bool IsWatching() const { return watching_; }
    int PeriodMillis() const { return timer_.interval(); }

    // How long the button must be held for "mousepress".
    int64_t MinPressMilisec = 750;

private:
    MouseWatcher(const QString& waitKind, MivoCallbackRef onCondition, int64_t timeoutMillis,
                 MivoCallbackRef onTimeout, ClockFn clock, std::shared_ptr<const MouseState> mouse);
    bool ConditionHolds(double now);
    void Stop();

    double pressStartMS_ = 0; // microseconds; 0 while no press is timed
    MivoCallbackRef callback_;
    QString waitType_;
    double timeoutMS_ = 0; // absolute deadline in microseconds; 0 for none
    MivoCallbackRef timeoutCallback_;
    std::shared_ptr<MouseWatcher> selfLocker_;
    Coordinates::sPoint lastPoint_;
    ClockFn clock_;
    std::shared_ptr<const MouseState> mouse_;
    bool watching_ = false;
    QTimer timer_;
};

} // namespace kavio
