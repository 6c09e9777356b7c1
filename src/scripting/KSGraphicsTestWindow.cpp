/*
 * Shows one picture in a resizable window: SetBackdrop stores it and queues a repaint, and
 * paintEvent draws it unscaled from the top left corner over the window colour.
 */
#include "scripting/KSGraphicsTestWindow.h"

#include "runtime/Graphics.h"

#include <QtGui/QPainter>

namespace kavio {

KSGraphicsTestWindow::KSGraphicsTestWindow() : QWidget(nullptr, Qt::Window) {
    // Closing deletes the object, so it must be created with new and not used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
}

void KSGraphicsTestWindow::Layout() {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setWindowTitle(QString::fromLatin1(WindowTitle()));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(400, 300);
}

void KSGraphicsTestWindow::SetBackdrop(Picture picture) {
    backdrop_ = std::move(picture);
    update();
}

void KSGraphicsTestWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (backdrop_) p.drawImage(QPointF(0, 0), PictureDrawing::MaskedImage(backdrop_));
}

} // namespace kavio
