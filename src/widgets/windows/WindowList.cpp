#include "widgets/windows/WindowList.h"

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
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

    QList<QPointer<QWidget>> order; // front first; may hold dead or hidden entries until pruned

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
        case QEvent::Destroy: break;
        default: return false;
        }
        if (!watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow()) return false;
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate) {
            if (Counts(w)) ToFront(w);
        } else {
            Remove(w);
        }
        return false;
    }
};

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

} // namespace kavio::WindowList
