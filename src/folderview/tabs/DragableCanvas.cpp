/*
 * Turns a left-button press, its moves and its release into a change of position of the control or
 * its window. The press stores the grabbed point, and each move adds the pointer's offset from it
 * to the current position, then clamps and applies the locks. pressTaken_ gates moves and
 * releases, while systemMove_ silences moves once the window system has taken the drag.
 */
#include "folderview/tabs/DragableCanvas.h"

#include "core/util/Helpers.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <cstdlib>

namespace kavio {

namespace {
// Points the pointer must pass on one axis before the drag starts.
constexpr int kThreshold = 2;
} // namespace

DragableCanvas::DragableCanvas(QWidget* parent) : QWidget(parent) {}

void DragableCanvas::SetMouseDownHandler(std::function<bool(int, int)> handler) {
    mouseDownHandler_ = std::move(handler);
}

bool DragableCanvas::WindowsMoveByCode() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool DragableCanvas::MouseDown(int x, int y) { return mouseDownHandler_ ? mouseDownHandler_(x, y) : false; }

QPoint DragableCanvas::Position() const { return ShouldMoveWindow ? window()->pos() : pos(); }

void DragableCanvas::SetPosition(const QPoint& p) {
    if (ShouldMoveWindow) {
        window()->move(p);
    } else {
        move(p);
    }
}

bool DragableCanvas::Event_MouseDown(int x, int y) {
    ClickMouseX = x;
    ClickMouseY = y;
    IsDragStarted = false;
    return MouseDown(x, y);
}

void DragableCanvas::Event_MouseDrag(int x, int y) {
    if (!IsDragStarted) {
        // An offset of 2 on both axes still waits; 3 on either one starts the drag, and this test
        // is then skipped until the next press.
        if (std::abs(x - ClickMouseX) <= kThreshold && std::abs(y - ClickMouseY) <= kThreshold) return;
        IsDragStarted = true;
        if (ShouldMoveWindow && !WindowsMoveByCode()) {
            // The window system moves the window from here on.
            QWindow* handle = window()->windowHandle();
            // If the system move can't start, systemMove_ stays false and the drag goes on below
            // by code.
            systemMove_ = handle && handle->startSystemMove();
            if (systemMove_) return;
        }
    }
    if (systemMove_) return;
    const QPoint at = Position();
    // x is relative to the control, which moves too. At 100, grabbed at 5, with the pointer at 12,
    // left is 107; the pointer is then at 5 again and the position holds. The 64-bit sum can't
    // overflow before the clamp.
    const int left = int(Math::Between(int64_t(x) + at.x() - ClickMouseX, DragMinX, DragMaxX));
    const int top = int(Math::Between(int64_t(y) + at.y() - ClickMouseY, DragMinY, DragMaxY));
    const bool moved = (!IsLockX && left != at.x()) || (!IsLockY && top != at.y());
    SetPosition(QPoint(IsLockX ? at.x() : left, IsLockY ? at.y() : top));
    if (moved) Q_EMIT MouseDrag(x, y);
}

void DragableCanvas::Event_MouseUp(int x, int y) { Q_EMIT MouseUp(x, y); }

void DragableCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    // Cleared at the press, since the release of a system move may not reach this control.
    systemMove_ = false;
    pressTaken_ = Event_MouseDown(p.x(), p.y());
    if (pressTaken_) {
        event->accept();
    } else {
        event->ignore();
    }
}

void DragableCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!pressTaken_ || !event->buttons().testFlag(Qt::LeftButton)) return;
    const QPoint p = event->position().toPoint();
    Event_MouseDrag(p.x(), p.y());
}

void DragableCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressTaken_ || event->button() != Qt::LeftButton) return;
    pressTaken_ = false;
    const QPoint p = event->position().toPoint();
    Event_MouseUp(p.x(), p.y());
}

} // namespace kavio
