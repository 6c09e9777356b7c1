// TickTimer: the single-shot timer that drives a window's preview loader,
// behind a small interface so tests can drive the ticks by hand. The
// default one is a QTimer of the main thread.
//
// Main thread only. Nothing here raises; OnTimeout's errors reach the timer's
// owner (the QTimer one hands them to ErrMng::RunGuarded).
#pragma once

#include <functional>
#include <memory>

namespace kavio {

class TickTimer {
public:
    virtual ~TickTimer() = default;
    // Fires once, `ms` from now, unless stopped or started again.
    virtual void Start(int ms) = 0;
    virtual void Stop() = 0;
    // Sets the period; an armed timer starts over with it.
    virtual void SetInterval(int ms) = 0;
    virtual bool IsActive() const = 0;
    virtual int Interval() const = 0;

    // What a tick runs.
    std::function<void()> OnTimeout;

    // A QTimer of the calling (main) thread.
    static std::unique_ptr<TickTimer> NewQtTimer();
};

} // namespace kavio
