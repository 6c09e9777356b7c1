// ClickInfo: remembers where and when a mouse button went down, and answers
// for a later pointer position whether it makes a double click, a drag, a
// move, or a rest long enough to spring a folder open. Views make one at each
// mouse-down. Times are microseconds from the given clock.
#pragma once

#include "runtime/Clock.h"

#include <cstdint>

namespace kavio {

class ClickInfo {
public:
    ClickInfo(int64_t x, int64_t y, ClockFn clock = SystemClock());

    // Within 3 pixels on both axes and less than 300 ms after the press.
    bool IsDoubleClick(int64_t x, int64_t y) const;
    // 5 pixels or more at once; after more than 250 ms already 3 pixels.
    bool IsDrag(int64_t x, int64_t y) const;
    // True (and the new point remembered) when the position differs.
    bool IsMoved(int64_t x, int64_t y);
    // True once the pointer has rested within one pixel of the remembered
    // point for more than one second; a larger move restarts the rest at the
    // new point (and the time the other tests measure from).
    bool IsSpring(int64_t x, int64_t y);

    int64_t X() const { return fx_; }
    int64_t Y() const { return fy_; }

private:
    double Elapsed() const { return clock_() - fTimeMS_; }

    int64_t fx_;
    int64_t fy_;
    double fTimeMS_; // microseconds
    ClockFn clock_;
};

} // namespace kavio
