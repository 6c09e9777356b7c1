/*
 * Measures time on the steady clock from the first call, which therefore returns a value near
 * zero.
 */
#include "runtime/Clock.h"

#include <chrono>

namespace kavio::Clock {

double Microseconds() {
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return double(duration_cast<nanoseconds>(steady_clock::now() - start).count()) / 1000.0;
}

double Milliseconds() { return Microseconds() / 1000.0; }

} // namespace kavio::Clock
