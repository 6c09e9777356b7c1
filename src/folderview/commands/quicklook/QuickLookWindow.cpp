#include "folderview/commands/quicklook/QuickLookWindow.h"

#include "platform/files/BasicFileInfo.h"
#include "platform/files/NSWorkSpace.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/PlainText.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>

namespace kavio {

namespace {
constexpr int kIconEdge = 128;
const QSize kMinSize(320, 240);
const QColor kGround(40, 40, 40);
} // namespace

QuickLookWindow::QuickLookWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    // A preview left open does not keep the program running once the last
    // folder window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setObjectName(QStringLiteral("KavioQuickLook"));
}

QSize QuickLookWindow::MaxWindowSize() const {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize area = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    return (area * 0.8).expandedTo(kMinSize);
}

void QuickLookWindow::SetItem(const FolderItem& item) {
    item_ = item;
    picture_ = QImage();
    icon_ = QImage();
    setWindowTitle(PlainText::WindowTitle(item.DisplayName()));
    const QSize limit = MaxWindowSize();
    if (!item.IsFolder() && BasicFileInfo::FInfo_IsImageFile(item)) {
        imaging::DecodedImage decoded = imaging::DecodeFirstImage(item, limit);
        if (!decoded.image.isNull())
            picture_ = imaging::ApplyOrientation(decoded.image, imaging::ReadOrientation(item));
        // Turned a quarter, the upright picture may pass the limit again.
        if (!picture_.isNull() && (picture_.width() > limit.width() || picture_.height() > limit.height()))
            picture_ = picture_.scaled(limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (picture_.isNull()) {
        icon_ = CocoaLibMod::NSWorkSpace::sharedWorkspace().iconImageForFile(item, kIconEdge);
        resize(kMinSize);
    } else {
        resize(picture_.size().expandedTo(kMinSize));
    }
    update();
}

void QuickLookWindow::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.fillRect(rect(), kGround);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!picture_.isNull()) {
        QSize fitted = picture_.size();
        if (fitted.width() > width() || fitted.height() > height()) fitted.scale(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        g.drawImage(target, picture_);
        return;
    }
    const int lineHeight = fontMetrics().height();
    const int top = (height() - kIconEdge - lineHeight - 8) / 2;
    g.drawImage(QPoint((width() - kIconEdge) / 2, top), icon_);
    g.setPen(Qt::white);
    const QRect nameRect(8, top + kIconEdge + 8, width() - 16, lineHeight);
    g.drawText(nameRect, Qt::AlignHCenter | Qt::AlignTop,
               fontMetrics().elidedText(PlainText::OneLine(item_.DisplayName()), Qt::ElideMiddle, nameRect.width()));
}

void QuickLookWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kavio
