/*
 * Gives bench windows their frame, pixel-exact rectangles, a canvas driven by callbacks and
 * edge-anchored layout. A canvas press asks OnMouseDown whether a drag begins, and that answer
 * gates later moves until the left button is released. Anchors stores each control's rectangle
 * once and derives every later placement from it.
 */
#include "devtools/testbench/PictureBenchSupport.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <algorithm>
#include <climits>

namespace kavio::PictureBench {

void SetUpWindow(QWidget* window, const QString& title, int width, int height, bool resizable) {
    // Call before the window is shown: setWindowFlags hides a visible widget.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window->setWindowTitle(title);
    if (resizable) {
        window->setMinimumSize(64, 64);
        window->setMaximumSize(32000, 32000);
        window->resize(width, height);
    } else {
        window->setFixedSize(width, height);
    }
}

void BringUp(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

// Clamps before the cast; the callers add in 64 bits first, so a far edge is held at int's limit
// instead of wrapping.
int ToInt(int64_t value) { return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

void FrameRect(QPainter& g, int64_t x, int64_t y, int64_t w, int64_t h, QColor colour) {
    if (w < 1 || h < 1) return;
    // The last column and row are inclusive, as QRect's two-corner constructor expects: x = 10 and
    // w = 5 cover columns 10 to 14.
    const int left = ToInt(x), top = ToInt(y), right = ToInt(x + w - 1), bottom = ToInt(y + h - 1);
    // Four filled strips: exact pixels whatever the painter's pen.
    g.fillRect(QRect(QPoint(left, top), QPoint(right, top)), colour);
    g.fillRect(QRect(QPoint(left, bottom), QPoint(right, bottom)), colour);
    g.fillRect(QRect(QPoint(left, top), QPoint(left, bottom)), colour);
    g.fillRect(QRect(QPoint(right, top), QPoint(right, bottom)), colour);
}

void FillRect(QPainter& g, int64_t x, int64_t y, int64_t w, int64_t h, QColor colour) {
    if (w < 1 || h < 1) return;
    g.fillRect(QRect(QPoint(ToInt(x), ToInt(y)), QPoint(ToInt(x + w - 1), ToInt(y + h - 1))), colour);
}

Canvas::Canvas(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void Canvas::paintEvent(QPaintEvent*) {
    if (!OnPaint) return;
    QPainter g(this);
    OnPaint(g);
}

void Canvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    // Without a handler this becomes false, so an earlier drag cannot carry over into a new press.
    dragging_ = OnMouseDown && OnMouseDown(p.x(), p.y());
}

void Canvas::mouseMoveEvent(QMouseEvent* event) {
    // The held button is checked as well as the flag, so a move after a missed release drags
    // nothing.
    if (!dragging_ || !(event->buttons() & Qt::LeftButton) || !OnMouseDrag) return;
    const QPoint p = event->position().toPoint();
    OnMouseDrag(p.x(), p.y());
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragging_ = false;
}

// Records the control's geometry at this moment, so place it first. The pointer is not owned and
// must stay valid for every Apply.
void Anchors::Add(QWidget* control, int edges) { entries_.push_back({control, control->geometry(), edges}); }

void Anchors::Apply(QSize size) const {
    const int dw = size.width() - design_.width(), dh = size.height() - design_.height();
    for (const Entry& e : entries_) {
        // Starts from the design rectangle, not the current one, so repeated calls do not drift.
        // With a design width of 300 and a window of 350, a control at 200, 80 wide, moves to 250
        // if locked right only, or widens to 130 if locked left and right.
        QRect r = e.designRect;
        if ((e.edges & Right) && (e.edges & Left))
            r.setWidth(std::max(0, r.width() + dw));
        else if (e.edges & Right)
            r.moveLeft(r.left() + dw);
        if ((e.edges & Bottom) && (e.edges & Top))
            r.setHeight(std::max(0, r.height() + dh));
        else if (e.edges & Bottom)
            r.moveTop(r.top() + dh);
        e.control->setGeometry(r);
    }
}

} // namespace kavio::PictureBench
