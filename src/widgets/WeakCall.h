// A notification that runs only while the object it belongs to is alive.
// Tweens and containers hold their owners' notifications this way, so a
// finished animation never calls into a destroyed window.
#pragma once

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

} // namespace kavio
