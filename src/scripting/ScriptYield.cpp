/*
 * Lets queued events run while a script holds the main thread, and filters the user's input out of
 * them. HandleEvents makes one pass over the queue and WaitUntil stays in the event loop until a
 * condition holds; both put an InputGate on the application for just that time. QuitKeyWatch owns
 * a second, longer-lived filter that takes the quit shortcut. Qt asks the filter installed last
 * first, so a gate created during a watch sees an event before the watch does and passes the quit
 * key on by answering false. Both filters stop scripts through ScriptRuns, whose stop count
 * WaitUntil compares with the count at its start.
 */
#include "scripting/ScriptYield.h"

#include "core/threads/WaitForWorker.h"
#include "runtime/menus/Menus.h"
#include "scripting/ScriptRuns.h"
#include "scripting/ScriptWatchdog.h"

#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <chrono>
#include <thread>

namespace kavio::ScriptYield {

namespace {

// The mark is a dynamic property; a widget that never had it yields an invalid QVariant, which
// reads as false.
const char kStopControl[] = "kavioScriptStopControl";

// Kept apart from IsInput because these types carry a QMouseEvent, which InStopControl needs to
// find the widget; the gate casts on the strength of this answer.
bool IsMouse(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return true;
    default:
        return false;
    }
}

// The user's input, which a script's run holds back.
bool IsInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::ShortcutOverride: case QEvent::Shortcut:
    case QEvent::Wheel: case QEvent::ContextMenu: case QEvent::InputMethod:
    case QEvent::NonClientAreaMouseButtonPress: case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick: case QEvent::NonClientAreaMouseMove:
    case QEvent::TouchBegin: case QEvent::TouchUpdate: case QEvent::TouchEnd: case QEvent::TouchCancel:
    case QEvent::TabletPress: case QEvent::TabletMove: case QEvent::TabletRelease:
    case QEvent::DragEnter: case QEvent::DragMove: case QEvent::DragLeave: case QEvent::Drop:
        return true;
    default:
        return IsMouse(type);
    }
}

// The widget a mouse event is for: the receiver, or for a window (where the
// event comes first) the widget under the pointer in it.
QWidget* MouseTarget(QObject* receiver, const QMouseEvent& event) {
    if (auto* widget = qobject_cast<QWidget*>(receiver)) return widget;
    auto* window = qobject_cast<QWindow*>(receiver);
    if (!window) return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // The event's position is relative to the window, so it can go to childAt of the top-level
        // widget that owns this window. Where no child lies under the pointer, the top-level
        // widget itself is the target.
        if (top->windowHandle() != window) continue;
        QWidget* under = top->childAt(event.position().toPoint());
        return under ? under : top;
    }
    return nullptr;
}

bool InStopControl(QObject* receiver, const QMouseEvent& event) {
    // The search climbs through the parents, so a click on a label inside a marked widget counts
    // as a click on the stop control.
    for (QWidget* w = MouseTarget(receiver, event); w; w = w->parentWidget()) {
        if (w->property(kStopControl).toBool()) return true;
    }
    return false;
}

bool IsQuitKey(const QKeyEvent& key) { return Menus::IsShortcutOf(QStringLiteral("FileQuit"), key); }

// Installed on the application for one HandleEvents.
class InputGate : public QObject {
public:
    InputGate() : modal_(QApplication::activeModalWidget()) { qApp->installEventFilter(this); }
    ~InputGate() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // Only a close that comes from the window system is held back; one the program makes
        // itself with close() is not spontaneous and passes.
        const bool closing = type == QEvent::Close && event->spontaneous();
        if (!closing && !IsInput(type)) return QObject::eventFilter(watched, event);
        // A dialog opened meanwhile.
        if (QApplication::activeModalWidget() != modal_) return QObject::eventFilter(watched, event);
        // False lets the event travel on to its widget; true, as at the end of this method, ends
        // it here.
        if (IsMouse(type) && InStopControl(watched, *static_cast<QMouseEvent*>(event))) return false;
        if (type == QEvent::ShortcutOverride) {
            if (IsQuitKey(*static_cast<QKeyEvent*>(event))) return false;
            // Taken here, so that no shortcut starts a command: the key
            // press follows.
            event->accept();
            return true;
        }
        if (type == QEvent::KeyPress) {
            const auto& key = *static_cast<QKeyEvent*>(event);
            // The quit key goes on to the run's QuitKeyWatch.
            if (IsQuitKey(key)) return false;
            // Escape is still swallowed below, so it stops the runs without also acting on the
            // focused widget.
            if (key.key() == Qt::Key_Escape) ScriptRuns::StopMainThreadRuns();
        }
        // A close event starts out accepted, and answering true keeps it from its receiver.
        // Without ignore() the window would count as willing to close.
        if (closing) event->ignore();
        return true;
    }

private:
    // The QPointer turns null if that window is destroyed while events are handled; with no other
    // modal window open the comparison then still matches and input stays held back.
    QPointer<QWidget> modal_; // the modal window when the script yielded
};

// Installed on the application for a run on the main thread.
class QuitKeyFilter : public QObject {
public:
    QuitKeyFilter() { qApp->installEventFilter(this); }
    ~QuitKeyFilter() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // Just the override and the key press matter here, and both arrive as QKeyEvent, which the
        // cast below relies on.
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        if (!IsQuitKey(*static_cast<QKeyEvent*>(event))) return QObject::eventFilter(watched, event);
        // The key press follows an accepted override: the quit runs once.
        event->accept();
        if (type == QEvent::KeyPress) {
            // The stop is requested before the quit is dispatched, so the runs have already been
            // told to end when the quit command starts.
            ScriptRuns::StopMainThreadRuns();
            Menus::Dispatch(Menus::Item(QStringLiteral("FileQuit")));
        }
        return true;
    }
};

} // namespace

QuitKeyWatch::QuitKeyWatch() {
    // The filter uses qApp as a QApplication, so it is created only when the application object is
    // one. filter_ stays null otherwise.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) filter_ = std::make_unique<QuitKeyFilter>();
}

QuitKeyWatch::~QuitKeyWatch() = default;

void HandleEvents() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    InputGate gate;
    // Handles what is pending and returns without waiting for more. The gate above must outlive
    // this call.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool WaitUntil(const std::function<bool()>& done) {
    // The count is taken before the wait, so stops made earlier do not end it: if it is 3 now, the
    // wait goes on until it differs from 3 or the watchdog fires.
    const uint64_t stops = ScriptRuns::MainThreadStops();
    const auto stopped = [stops] { return ScriptRuns::MainThreadStops() != stops || ScriptWatchdog::FiredOnThisThread(); };
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // With no event loop to wait in, the condition is polled every 2 ms. It is asked before
        // the stop, so a result that is ready wins over a stop that came at the same time.
        while (!done()) {
            if (stopped()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    InputGate gate;
    // The loop also ends on a stop, so done is asked once more to tell the two apart. It must
    // therefore bear repeated calls and keep answering true once it has.
    return WaitInEventLoopUntil([&] { return done() || stopped(); }) && done();
}

void SetStopControl(QWidget* widget, bool stops) {
    if (widget) widget->setProperty(kStopControl, stops);
}

} // namespace kavio::ScriptYield
