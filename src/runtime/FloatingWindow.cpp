#include "runtime/FloatingWindow.h"

#include "runtime/WindowFlags.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace kavio::FloatingWindow {

namespace {

constexpr char kFloatingProperty[] = "kavioFloatingWindow";
constexpr char kGiveWayProperty[] = "kavioFloatingGiveWay";

void Apply(QWidget* window, bool above) {
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, above);
    WindowFlags::Change(window, flags);
}

// Follows the application's state and its modal window for every floating
// window; made with the first one, it lives as long as the application.
class Follower : public QObject {
public:
    explicit Follower(QObject* parent) : QObject(parent) {
        // Queued: the window system may report the focus of a modal dialog
        // before the dialog counts as the modal window.
        connect(qApp, &QGuiApplication::applicationStateChanged, this, &Follower::Update, Qt::QueuedConnection);
        // A modal dialog takes the focus as it shows and gives it back as
        // it goes.
        connect(qApp, &QGuiApplication::focusWindowChanged, this, &Follower::Update, Qt::QueuedConnection);
    }

    QList<QPointer<QWidget>> windows;

    void Update() {
        windows.removeIf([](const QPointer<QWidget>& w) { return w.isNull(); });
        const bool above = AboveNow();
        for (const QPointer<QWidget>& w : windows) Apply(w, above);
    }
};

Follower* TheFollower() {
    static QPointer<Follower> follower;
    if (!follower && qobject_cast<QApplication*>(QCoreApplication::instance()))
        follower = new Follower(QCoreApplication::instance());
    return follower;
}

} // namespace

void Keep(QWidget* window) {
    if (!window || IsFloating(window)) return;
    Follower* follower = TheFollower();
    if (!follower) return;
    window->setProperty(kFloatingProperty, true);
    follower->windows.append(window);
    Apply(window, AboveNow());
}

bool IsFloating(const QWidget* window) { return window && window->property(kFloatingProperty).toBool(); }

void GiveWay(QWidget* window) {
    if (!window) return;
    window->setProperty(kGiveWayProperty, true);
    // The follower looks again whenever the focus moves.
    TheFollower();
}

bool AboveNow() {
    if (QGuiApplication::applicationState() != Qt::ApplicationActive || QGuiApplication::modalWindow()) return false;
    const QWidget* active = QApplication::activeWindow();
    return !(active && active->property(kGiveWayProperty).toBool());
}

} // namespace kavio::FloatingWindow
