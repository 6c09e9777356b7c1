// KeyThrottle: keeps key auto-repeat from flooding the folder panels. A key
// equal to the last one handled (letter case ignored: "a" after "A" is the
// same key) that arrives less than 60,000 µs after the handling of that key
// ended is swallowed; any other key is handed on, and when its handling
// returns, it becomes the last key and the clock is read again.
//
// One throttle serves every folder window of the process (Shared): a key
// typed in one window right after the same key was handled in another is
// swallowed too. The clock can be replaced for tests.
//
// Main thread only. A handling that raises passes the error on and leaves
// the last key and its time as they were.
#pragma once

#include "runtime/Clock.h"

#include <QtCore/QString>
#include <functional>

namespace kavio {

class KeyThrottle {
public:
    static constexpr double kRepeatGapUs = 60000;

    explicit KeyThrottle(ClockFn clock = SystemClock()) : clock_(std::move(clock)) {}

    // The process's one throttle.
    static KeyThrottle& Shared();

    // Runs `handle` for the key unless it is a repeat within the gap; true
    // when it ran.
    bool Pass(const QString& key, const std::function<void()>& handle);

    // An empty clock restores the system clock; both also forget the last key.
    void SetClock(ClockFn clock);
    void Reset();

private:
    ClockFn clock_;
    QString lastKey_;
    double lastEndUs_ = 0;
};

} // namespace kavio
