/*
 * Sends both screen paints and Grab through the one stored paint function, so they draw alike; an
 * empty function leaves the area undrawn.
 */
#include "picture/dialogs/DialogCanvas.h"

#include <QtGui/QPainter>

namespace kavio {

DialogCanvas::DialogCanvas(QWidget* parent, PaintFunction paint) : QWidget(parent), paint_(std::move(paint)) {}

QImage DialogCanvas::Grab() {
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter g(&image);
    if (paint_) paint_(g, width(), height());
    return image;
}

void DialogCanvas::paintEvent(QPaintEvent*) {
    QPainter g(this);
    if (paint_) paint_(g, width(), height());
}

} // namespace kavio
