#include "prefs/PrefHomeBox.h"

#include "model/CopyMoveService.h"

#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QPainter>

namespace kavio {

PrefHomeBox::PrefHomeBox(QWidget* parent) : QWidget(parent) {}

void PrefHomeBox::SetBackdrop(const Picture& picture, double scale) {
    backdrop_ = picture;
    scale_ = scale > 0 ? scale : 1.0;
    update();
}

// Any local item is taken over the box, its disk not asked: whether the
// dropped item is a folder is looked at on a worker once it is dropped.
void PrefHomeBox::dragEnterEvent(QDragEnterEvent* event) {
    if (CopyMoveServices::DraggedItems(event->mimeData()).isEmpty()) event->ignore();
    else event->acceptProposedAction();
}

void PrefHomeBox::dropEvent(QDropEvent* event) {
    const QList<FolderItem> items = CopyMoveServices::DraggedItems(event->mimeData());
    event->acceptProposedAction();
    if (DropObject) DropObject(items);
}

void PrefHomeBox::paintEvent(QPaintEvent*) {
    if (!backdrop_ || backdrop_->Image().isNull()) return;
    QPainter painter(this);
    const QImage& image = backdrop_->Image();
    painter.drawImage(QRectF(0, 0, image.width() / scale_, image.height() / scale_), image);
}

} // namespace kavio
