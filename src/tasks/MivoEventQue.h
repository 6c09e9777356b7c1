// MivoEventQue: named events with one-shot listeners. Firing a name runs every
// listener registered under it once, in the order added, and forgets them all;
// a listener that wants the next occurrence registers again (also from inside
// its own call: it then runs at the next firing). Names ignore letter case.
//
// Any thread may register, remove and fire. No lock is held while a listener
// runs, so a listener may use the queue freely. Listeners run on the firing
// thread; one that touches windows while fired on a worker hands its work to
// the main thread itself. An exception of a listener is logged and does not
// stop the listeners after it.
#pragma once

#include "core/threads/MivoCallback.h"
#include "runtime/Object.h"
#include "tasks/BlockingList.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <mutex>

namespace kavio {

// One registration: a call (or a MivoCallback). Its identity (the object) is what
// RemoveEventListener looks for.
class EventListener : public Object {
public:
    explicit EventListener(std::function<void()> call) : call_(std::move(call)) {}
    QString FullTypeName() const override { return QStringLiteral("EventListener"); }
    void Execute() const {
        if (call_) call_();
    }

private:
    const std::function<void()> call_;
};
using EventListenerRef = std::shared_ptr<EventListener>;

class MivoEventQue {
public:
    MivoEventQue() = default;
    MivoEventQue(const MivoEventQue&) = delete;
    MivoEventQue& operator=(const MivoEventQue&) = delete;

    // A listener for the call; keep it to remove it again.
    static EventListenerRef NewListener(std::function<void()> call) {
        return std::make_shared<EventListener>(std::move(call));
    }

    // Appends the listener (nullptr ignored). The same listener may be added
    // more than once and runs once per registration.
    void AddEventListener(const EventListenerRef& listener, const QString& name);
    // Removes the first registration of this very listener; returns it, or
    // nullptr when it was not registered under the name.
    EventListenerRef RemoveEventListener(const EventListenerRef& listener, const QString& name);
    // Runs and forgets the listeners of the name; returns when the last one
    // has run.
    void Fire(const QString& name);

    // The same for late-bound callbacks, executed on their own target with
    // their errors dropped; removal looks for this very callback object.
    void AddEventListener(const MivoCallbackRef& callback, const QString& name);
    MivoCallbackRef RemoveEventListener(const MivoCallbackRef& callback, const QString& name);

    // Registrations waiting under the name.
    int ListenerCount(const QString& name);

private:
    std::shared_ptr<BlockingList<Object>> Listeners(const QString& name);

    std::mutex dicMutex_; // guards eventsDic_
    QHash<QString, std::shared_ptr<BlockingList<Object>>> eventsDic_;
};

} // namespace kavio
