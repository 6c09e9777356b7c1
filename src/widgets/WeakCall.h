// A notification that runs only while the object it belongs to is alive.
// OnEnd/OnUpdate of tweens take one of these.
// Tweens and containers hold their owners' notifications this way, so a
// finished animation never calls into a destroyed window.
#pragma once

#include "core/threads/MivoCallback.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <functional>
#include <utility>

namespace kavio {

// Wraps fn so that it does nothing once receiver has been destroyed.
inline std::function<void()> WeakCall(QObject* receiver, std::function<void()> fn) {
    return [guard = QPointer<QObject>(receiver), fn = std::move(fn)] {
        if (guard && fn) fn();
    };
}

// Runs a late-bound callback; it does nothing once its weakly held target is
// gone (make it weak-only so that the notification keeps nothing alive).
inline std::function<void()> WeakCall(MivoCallbackRef callback) {
    return [callback = std::move(callback)] {
        if (callback) callback->Execute();
    };
}

} // namespace kavio
