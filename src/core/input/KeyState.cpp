/*
 * Answers which keys are held, from a set of key codes under a mutex. The tracker fills its set
 * from the application's key events and asks Qt for the modifiers at the moment of the call; the
 * scripted state returns what its setters stored. SystemKeyState() hands out one shared tracker
 * per application object.
 */
#include "core/input/KeyState.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>

namespace kavio {

namespace {

// Follows the key events of the whole application. Owned by the shared
// pointer SystemKeyState hands out; the filter is removed with it.
class KeyStateTracker : public QObject, public KeyState {
public:
    explicit KeyStateTracker(QCoreApplication* app) { app->installEventFilter(this); }

    bool IsKeyDown(int key) const override {
        std::lock_guard lock(mutex_);
        return keys_.count(key) != 0;
    }

    Qt::KeyboardModifiers Modifiers() const override {
        // The query needs a QGuiApplication, so a console application gets no modifiers.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return QGuiApplication::queryKeyboardModifiers();
        return Qt::NoModifier;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            // Auto-repeat sends release and press pairs while a key stays down; noting them would
            // make a held key look released for moments.
            if (!key->isAutoRepeat()) Note(key->key(), event->type() == QEvent::KeyPress);
            break;
        }
        case QEvent::ApplicationStateChange:
            // A filter on the application sees the events of its other objects too; only the
            // application's own state change counts here.
            if (watched == QCoreApplication::instance() &&
                static_cast<const QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive)
                Forget();
            break;
        default: break;
        }
        // False lets the event go on to its receiver; the tracker only watches.
        return false;
    }

private:
    void Note(int key, bool down) {
        std::lock_guard lock(mutex_);
        // One press can pass the filter more than once on its way from window to widget; repeating
        // an insert or erase changes nothing.
        if (down) keys_.insert(key);
        else keys_.erase(key);
    }
    void Forget() {
        std::lock_guard lock(mutex_);
        keys_.clear();
    }

    mutable std::mutex mutex_;
    std::set<int> keys_;
};

// Stands in while there is no application object to watch.
class NoKeys : public KeyState {
public:
    bool IsKeyDown(int) const override { return false; }
    Qt::KeyboardModifiers Modifiers() const override { return Qt::NoModifier; }
};

} // namespace

std::shared_ptr<const KeyState> SystemKeyState() {
    static std::shared_ptr<const KeyState> tracker;
    static QCoreApplication* trackedApp = nullptr;
    QCoreApplication* app = QCoreApplication::instance();
    // Not kept in the static, so a call made once an application exists gets a real tracker.
    if (!app) return std::make_shared<NoKeys>();
    if (!tracker || trackedApp != app) {
        // One tracker per application object (tests may make a second).
        auto made = std::make_shared<KeyStateTracker>(app);
        // Drops the shared reference with the application, so the next one gets a new tracker.
        // With the tracker as context, the connection ends if the tracker goes first.
        QObject::connect(app, &QObject::destroyed, made.get(), [] {
            tracker.reset();
            trackedApp = nullptr;
        });
        tracker = made;
        trackedApp = app;
    }
    return tracker;
}

bool ScriptedKeyState::IsKeyDown(int key) const {
    std::lock_guard lock(mutex_);
    return keys_.count(key) != 0;
}

Qt::KeyboardModifiers ScriptedKeyState::Modifiers() const {
    std::lock_guard lock(mutex_);
    return modifiers_;
}

void ScriptedKeyState::SetKeyDown(int key, bool down) {
    std::lock_guard lock(mutex_);
    if (down) keys_.insert(key);
    else keys_.erase(key);
}

void ScriptedKeyState::SetModifiers(Qt::KeyboardModifiers modifiers) {
    std::lock_guard lock(mutex_);
    modifiers_ = modifiers;
}

// Keys and modifiers go under one lock, so a setter on another thread falls wholly before or
// after.
void ScriptedKeyState::Clear() {
    std::lock_guard lock(mutex_);
    keys_.clear();
    modifiers_ = Qt::NoModifier;
}

} // namespace kavio
