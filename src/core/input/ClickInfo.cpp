/*
 * Tests a later pointer position against a remembered point and time. IsMoved() replaces the point
 * alone, IsSpring() both, so either call shifts what the other tests measure from.
 */
#include "core/input/ClickInfo.h"

#include <cstdlib>

namespace kavio {

namespace {
int64_t Abs(int64_t v) { return v < 0 ? -v : v; }
} // namespace

ClickInfo::ClickInfo(int64_t x, int64_t y, ClockFn clock)
    : fx_(x), fy_(y), fTimeMS_(0), clock_(clock ? std::move(clock) : SystemClock()) {
    // Read here because clock_ is declared after fTimeMS_ and is not yet constructed when that is
    // initialised.
    fTimeMS_ = clock_();
}

bool ClickInfo::IsDoubleClick(int64_t x, int64_t y) const {
    return Abs(x - fx_) < 4 && Abs(y - fy_) < 4 && Elapsed() < 300000.0;
}

bool ClickInfo::IsDrag(int64_t x, int64_t y) const {
    const int64_t dx = Abs(x - fx_), dy = Abs(y - fy_);
    if (dx > 4 || dy > 4) return true;
    if (Elapsed() / 1000.0 > 250.0) return dx > 2 || dy > 2;
    return false;
}

bool ClickInfo::IsMoved(int64_t x, int64_t y) {
    if (x == fx_ && y == fy_) return false;
    fx_ = x;
    fy_ = y;
    return true;
}

bool ClickInfo::IsSpring(int64_t x, int64_t y) {
    if (Abs(x - fx_) < 2 && Abs(y - fy_) < 2) return Elapsed() > 1000000.0;
    fx_ = x;
    fy_ = y;
    fTimeMS_ = clock_();
    return false;
}

} // namespace kavio
