// WeakCall: a notification that runs only while the object it belongs to is
// alive, for the main-thread hand-offs, a task's OnFinish and the tweens'
// OnEnd and OnUpdate. A pending notification never keeps its object alive and
// never calls into a destroyed one. Made on any thread; the QObject form is
// reliable only when run on the receiver's own thread (a QPointer's rule), the
// shared_ptr form on any thread. Nothing is thrown by the wrapping itself.
#pragma once

#include "core/threads/MivoCallback.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <functional>
#include <memory>
#include <utility>

namespace kavio {

// fn(target) runs only while the target, held weakly, still lives.
template <class T, class F>
std::function<void()> WeakCall(const std::shared_ptr<T>& target, F fn) {
    return [weak = std::weak_ptr<T>(target), fn = std::move(fn)]() {
        if (auto strong = weak.lock()) fn(strong);
    };
}

// fn runs only while receiver has not been destroyed.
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
