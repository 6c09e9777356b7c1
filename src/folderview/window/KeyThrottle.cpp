/*
 * Runs a key's handler unless the same key was handled a moment ago.
 */
#include "folderview/window/KeyThrottle.h"

#include "core/util/Helpers.h"

namespace kavio {

KeyThrottle& KeyThrottle::Shared() {
    static KeyThrottle throttle;
    return throttle;
}

bool KeyThrottle::Pass(const QString& key, const std::function<void()>& handle) {
    if (StringUtil::Equals(key, lastKey_) && clock_() - lastEndUs_ < kRepeatGapUs) return false;
    handle();
    lastKey_ = key;
    // Read after the handler returns, so a slow handler does not use up the gap itself.
    lastEndUs_ = clock_();
    return true;
}

void KeyThrottle::SetClock(ClockFn clock) {
    clock_ = clock ? std::move(clock) : SystemClock();
    // Times from two different clocks cannot be compared.
    Reset();
}

void KeyThrottle::Reset() {
    lastKey_.clear();
    lastEndUs_ = 0;
}

} // namespace kavio
