// The runtime's microsecond clock, and an injectable clock for code whose
// timing rules are tested.
#pragma once

#include <functional>

namespace kavio {

namespace Clock {
// Microseconds since an arbitrary fixed start (monotonic), as a Double.
double Microseconds();
// Milliseconds, same origin.
double Milliseconds();
} // namespace Clock

// A source of time in microseconds; the default reads Clock::Microseconds.
using ClockFn = std::function<double()>;
inline ClockFn SystemClock() { return [] { return Clock::Microseconds(); }; }

} // namespace kavio
