// HookSlot: one function that a higher layer registers at start-up (a maker,
// a command) and the viewer side calls through. Main thread only; the slot
// is a function-local static of its owner.
#pragma once

#include "core/errors/ErrMng.h"

#include <QtCore/QString>
#include <functional>
#include <utility>

namespace kavio {

template <class Fn>
class HookSlot {
public:
    // An empty function removes the registered one.
    void Set(Fn fn) { fn_ = std::move(fn); }
    bool IsSet() const { return bool(fn_); }
    // A copy of the registered function (a call may replace the slot); an
    // empty one, with the error log line `missing` from `sender`, when none
    // is registered.
    Fn Get(const QString& sender, const QString& missing) const {
        if (!fn_) ErrMng::LogError(sender, missing);
        return fn_;
    }

private:
    Fn fn_;
};

} // namespace kavio
