#include "widgets/windows/WindowList.h"

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>

namespace kavio::WindowList {

namespace {

constexpr char kIgnoredProperty[] = "kavioWindowListIgnored";

bool Counts(const QWidget* w) {
    if (!w || !w->isWindow() || IsIgnored(w)) return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop: return false;
    default: return true;
    }
}

// Watches every object's events for the few that move top-level windows.
class Tracker : public QObject {
public:
    explicit Tracker(QObject* parent) : QObject(parent) {}

    QList<QPointer<QWidget>> order; // front first; hidden windows stay, dead ones until pruned

    void ToFront(QWidget* w) {
        Remove(w);
        order.prepend(w);
    }
    void Remove(const QWidget* w) {
        order.removeIf([w](const QPointer<QWidget>& p) { return p.isNull() || p.data() == w; });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::WindowActivate:
        case QEvent::Hide:
        case QEvent::Close:
        case QEvent::Destroy: break;
        default: return false;
        }
        if (!watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow()) return false;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::WindowActivate:
            // The window system can hand a late activation to a window that
            // was closed in the meantime: only a visible window comes forward.
            if (w->isVisible() && Counts(w)) ToFront(w);
            break;
        case QEvent::Close: {
            // The close may still be refused: a window that is hidden once
            // its close was handled was closed.
            QPointer<QWidget> closing(w);
            QTimer::singleShot(0, this, [this, closing] {
                if (closing && closing->isHidden()) Remove(closing);
            });
            if (w->isHidden()) Remove(w);  // closing a hidden window
            break;
        }
        case QEvent::Hide:
            // A dialog is done once hidden (accepted or rejected); other
            // windows hidden by the program stay open.
            if (qobject_cast<QDialog*>(w)) Remove(w);
            break;
        default: Remove(w); break;
        }
        return false;
    }
};

CloseRule& TheCloseRule() {
    static CloseRule rule;
    return rule;
}

QPointer<Tracker>& TrackerSlot() {
    static QPointer<Tracker> tracker;
    return tracker;
}

Tracker* EnsureTracker() {
    QPointer<Tracker>& slot = TrackerSlot();
    if (slot) return slot;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return nullptr;
    auto* tracker = new Tracker(app);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && Counts(w)) tracker->order.append(w);
    if (QWidget* active = QApplication::activeWindow(); active && Counts(active)) tracker->ToFront(active);
    app->installEventFilter(tracker);
    slot = tracker;
    return tracker;
}

} // namespace

void Install() { EnsureTracker(); }

QList<QWidget*> FrontToBack() {
    QList<QWidget*> out;
    Tracker* tracker = EnsureTracker();
    if (!tracker) return out;
    for (const QPointer<QWidget>& p : tracker->order)
        if (p && p->isVisible() && Counts(p)) out.append(p.data());
    return out;
}

QList<QWidget*> Open() {
    QList<QWidget*> out;
    Tracker* tracker = EnsureTracker();
    if (!tracker) return out;
    for (const QPointer<QWidget>& p : tracker->order)
        if (p && Counts(p)) out.append(p.data());
    return out;
}

QWidget* FrontWindow() {
    const QList<QWidget*> windows = FrontToBack();
    return windows.isEmpty() ? nullptr : windows.first();
}

void BringToFront(QWidget* window) {
    Tracker* tracker = EnsureTracker();
    if (tracker && window && window->isVisible() && Counts(window)) tracker->ToFront(window);
}

void SetIgnored(QWidget* window, bool ignored) {
    if (window) window->setProperty(kIgnoredProperty, ignored);
}

bool IsIgnored(const QWidget* window) { return window && window->property(kIgnoredProperty).toBool(); }

void SetCloseRule(CloseRule rule) { TheCloseRule() = std::move(rule); }

bool MayClose(QWidget* window) {
    const CloseRule rule = TheCloseRule();
    return !rule || rule(window);
}

} // namespace kavio::WindowList
