/*
 * Keeps one listener list per case-folded name and runs a list by first detaching its contents.
 * The dictionary lock covers only finding or creating a list; after that each list relies on its
 * own lock. Both kinds of registration share the list, so they run in one common order.
 */
#include "tasks/MivoEventQue.h"

#include "core/errors/ErrMng.h"

#include <exception>

namespace kavio {

// Returns shared ownership, so the list stays valid after the dictionary lock is released. An
// unknown name gets an empty list, even when the caller only counts or removes.
std::shared_ptr<BlockingList<Object>> MivoEventQue::Listeners(const QString& name) {
    const QString key = name.toCaseFolded();
    std::lock_guard lock(dicMutex_);
    auto& list = eventsDic_[key];
    if (!list) list = std::make_shared<BlockingList<Object>>();
    return list;
}

void MivoEventQue::AddEventListener(const EventListenerRef& listener, const QString& name) {
    if (!listener) return;
    Listeners(name)->Append(listener);
}

EventListenerRef MivoEventQue::RemoveEventListener(const EventListenerRef& listener, const QString& name) {
    auto list = Listeners(name);
    if (!listener) return nullptr;
    // The static cast is sound because Remove matches by identity: what comes back is the listener
    // passed in.
    return std::static_pointer_cast<EventListener>(list->Remove(listener));
}

void MivoEventQue::AddEventListener(const MivoCallbackRef& callback, const QString& name) {
    if (!callback) return;
    Listeners(name)->Append(callback);
}

MivoCallbackRef MivoEventQue::RemoveEventListener(const MivoCallbackRef& callback, const QString& name) {
    auto list = Listeners(name);
    if (!callback) return nullptr;
    return std::static_pointer_cast<MivoCallback>(list->Remove(callback));
}

int MivoEventQue::ListenerCount(const QString& name) { return Listeners(name)->Length(); }

void MivoEventQue::Fire(const QString& name) {
    // The stored list is emptied in one step and takes new registrations for
    // the next firing while these run.
    std::unique_ptr<BlockingList<Object>> firing = Listeners(name)->CloneAndClear();
    // A null entry ends the loop, which is why both AddEventListener overloads turn null away.
    while (ObjectRef entry = firing->Shift()) {
        // The try sits inside the loop so that a throwing listener costs only its own turn.
        try {
            if (auto listener = std::dynamic_pointer_cast<EventListener>(entry)) {
                listener->Execute();
            } else if (auto callback = std::dynamic_pointer_cast<MivoCallback>(entry)) {
                callback->Execute(false);
            }
        } catch (const std::exception& e) {
            ErrMng::LogError(QStringLiteral("MivoEventQue"), e);
        } catch (...) {
            ErrMng::LogError(QStringLiteral("MivoEventQue"), QStringLiteral("Exception@Fire:") + name);
        }
    }
}

} // namespace kavio
