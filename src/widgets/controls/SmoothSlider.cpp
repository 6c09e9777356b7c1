#include "widgets/controls/SmoothSlider.h"

#include <QtGui/QMouseEvent>

namespace kavio {

SmoothSlider::SmoothSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {}

bool SmoothSlider::MouseDown(int x, int y) { return mouseDown_ ? mouseDown_(x, y) : false; }

bool SmoothSlider::Event_MouseDown(int x, int y) { return MouseDown(x, y); }

void SmoothSlider::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (Event_MouseDown(p.x(), p.y())) {
        event->accept();
        return;
    }
    QSlider::mousePressEvent(event);
    // Only a press the slider took (it grabs the mouse) gets its release here;
    // a second press before the release replaces the first.
    if (event->isAccepted()) tracking_ = true;
}

void SmoothSlider::mouseReleaseEvent(QMouseEvent* event) {
    QSlider::mouseReleaseEvent(event);
    if (tracking_ && event->buttons() == Qt::NoButton) {
        tracking_ = false;
        Q_EMIT ValueChangeFixed();
    }
}

} // namespace kavio
