#include "widgets/windows/ModalWindows.h"

#include "widgets/windows/WindowFront.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <utility>

namespace kavio::ModalWindows {

namespace {

bool Minimized(const QWindow* window) { return window->windowStates() & Qt::WindowMinimized; }

// The shown window and the shown windows it belongs to, nearest first.
QList<QWindow*> ChainOf(QWindow* window) {
    QList<QWindow*> chain;
    for (QWindow* w = window; w && !chain.contains(w); w = w->transientParent()) {
        if (w->isVisible()) chain << w;
    }
    return chain;
}

bool MustComeBack(const QWidget* modal, const QList<QWindow*>& chain) {
    if (chain.isEmpty()) return false;
    if (modal->windowModality() == Qt::ApplicationModal) return std::any_of(chain.begin(), chain.end(), Minimized);
    // A sheet minimized with every window it holds was put away with them.
    return Minimized(chain.front()) &&
           std::any_of(chain.begin() + 1, chain.end(), [](const QWindow* w) { return !Minimized(w); });
}

// Restores the window, through its widget where it has one (so that the
// widget keeps the state it had before, maximized or full screen).
void Restore(QWindow* window, const QWidgetList& windows) {
    const auto widget =
        std::find_if(windows.begin(), windows.end(), [window](QWidget* w) { return w->windowHandle() == window; });
    if (widget != windows.end()) {
        WindowFront::Restore(*widget);
    } else if (Minimized(window)) {
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    }
}

void BringBackHeldWindows() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Which come back is decided before any is restored: modal windows
    // opened one from another share windows of their chains.
    QWidgetList restored;
    QList<QList<QWindow*>> chains;
    for (QWidget* modal : windows) {
        if (!modal->isVisible() || !modal->isModal() || !modal->windowHandle()) continue;
        QList<QWindow*> chain = ChainOf(modal->windowHandle());
        if (!MustComeBack(modal, chain)) continue;
        restored << modal;
        chains << std::move(chain);
    }
    if (restored.isEmpty()) return;
    // The farthest first: a window manager keeps a window above those it
    // belongs to.
    for (const QList<QWindow*>& chain : chains) {
        for (auto w = chain.rbegin(); w != chain.rend(); ++w) Restore(*w, windows);
    }
    // The modal window opened last is the one in front when it holds the
    // whole program or is one of those brought back; a sheet over another
    // window is not, and one of those brought back is.
    QWidget* front = QApplication::activeModalWidget();
    if (!front || (front->windowModality() != Qt::ApplicationModal && !restored.contains(front)))
        front = restored.back();
    WindowFront::ShowInFront(front);
}

class Keeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            Schedule();
        return QObject::eventFilter(watched, event);
    }

private:
    void Schedule() {
        if (pending_) return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            BringBackHeldWindows();
        });
    }

    bool pending_ = false;
};

QPointer<Keeper>& Installed() {
    static QPointer<Keeper> keeper;
    return keeper;
}

} // namespace

void Install() {
    if (Installed() || !qApp) return;
    Installed() = new Keeper(qApp);
    qApp->installEventFilter(Installed().data());
}

} // namespace kavio::ModalWindows
