#include "widgets/windows/EventProvideWindow.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>

namespace kavio {

namespace {
// One notch of an ordinary mouse wheel, in eighths of a degree.
constexpr int kWheelStep = 120;
} // namespace

EventProvideWindow::EventProvideWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

EventProvideWindow::~EventProvideWindow() {
    if (filteredWindow_) filteredWindow_->removeEventFilter(this);
}

void EventProvideWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Every wheel event of the native window passes here first, whichever
    // control is under the pointer. (A recreated native window is shown again,
    // so it gets the filter too.)
    QWindow* handle = isWindow() ? windowHandle() : nullptr;
    if (handle != filteredWindow_) {
        if (filteredWindow_) filteredWindow_->removeEventFilter(this);
        filteredWindow_ = handle;
        if (handle) handle->installEventFilter(this);
    }
    if (!opened_) {
        opened_ = true;
        Event_Open();
    }
}

void EventProvideWindow::Event_Open() {
    FindDefaultControls();
    Open();
}

void EventProvideWindow::FindDefaultControls() {
    // Depth first, in creation order: the window's control order.
    const QList<QWidget*> controls = findChildren<QWidget*>();
    for (QWidget* control : controls) {
        if (dynamic_cast<DefaultKeyAccepter*>(control)) DefAcc_Key = control;
    }
    for (QWidget* control : controls) {
        auto* bar = qobject_cast<QScrollBar*>(control);
        if (!bar || !dynamic_cast<DefaultWheelAccepter*>(control)) continue;
        if (bar->orientation() == Qt::Horizontal) {
            DefAcc_ScrollX = bar;
        } else {
            DefAcc_ScrollY = bar;
        }
    }
}

bool EventProvideWindow::Event_MouseDown(int x, int y) {
    if (DefAcc_Key) DefAcc_Key->setFocus(Qt::MouseFocusReason);
    return MouseDown(x, y);
}

bool EventProvideWindow::Event_MouseWheel(int x, int y, int deltaX, int deltaY) {
    if (DefAcc_ScrollY) DefAcc_ScrollY->setValue(DefAcc_ScrollY->value() + deltaY * DefAcc_ScrollY->singleStep());
    if (DefAcc_ScrollX) DefAcc_ScrollX->setValue(DefAcc_ScrollX->value() + deltaX * DefAcc_ScrollX->singleStep());
    return MouseWheel(x, y, deltaX, deltaY);
}

void EventProvideWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (Event_MouseDown(p.x(), p.y())) {
        event->accept();
    } else {
        QWidget::mousePressEvent(event);
    }
}

bool EventProvideWindow::RouteWheel(QWheelEvent* event, const QPoint& windowPos) {
    wheelRemainder_ += event->angleDelta();
    const int stepsX = wheelRemainder_.x() / kWheelStep;
    const int stepsY = wheelRemainder_.y() / kWheelStep;
    wheelRemainder_ -= QPoint(stepsX * kWheelStep, stepsY * kWheelStep);
    const bool hasBars = DefAcc_ScrollX || DefAcc_ScrollY;
    if (stepsX == 0 && stepsY == 0) return hasBars;
    // A wheel turned towards the user (negative angle) scrolls down: positive.
    const bool handled = Event_MouseWheel(windowPos.x(), windowPos.y(), -stepsX, -stepsY);
    return hasBars || handled;
}

bool EventProvideWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == filteredWindow_ && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (RouteWheel(wheel, wheel->position().toPoint())) {
            wheel->accept();
            return true;
        }
        // Not ours: the control under the pointer gets it as usual.
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void EventProvideWindow::wheelEvent(QWheelEvent* event) {
    // With a native window of our own the filter has seen this event already.
    if (!filteredWindow_ && RouteWheel(event, event->position().toPoint())) {
        event->accept();
        return;
    }
    event->ignore();
}

} // namespace kavio
