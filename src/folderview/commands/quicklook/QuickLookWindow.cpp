#include "folderview/commands/quicklook/QuickLookWindow.h"

#include "core/threads/PreviewWorker.h"
#include "messages/MC.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/NSWorkSpace.h"
#include "platform/imaging/ImageFile.h"
#include "platform/imaging/SharedDecode.h"
#include "runtime/PlainText.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>

#include <algorithm>

namespace kavio {

namespace {

constexpr int kIconEdge = 128;
const QSize kMinSize(320, 240);
const QColor kGround(40, 40, 40);
const QColor kLoadingText(170, 170, 170);
// How long the preview waits for a window's read of the same file (a
// double-click just before): that read is the user's too, and a second
// decode beside it would take half the cores from it.
constexpr int kSharedWaitMs = 60000;

// The size the upright picture of `stored` takes in the preview: fitted
// into `limit`, never enlarged.
QSize ShownSize(QSize stored, int orientation, QSize limit) {
    const QSize upright = imaging::OrientedSize(stored, orientation);
    if (upright.width() <= limit.width() && upright.height() <= limit.height()) return upright;
    return upright.scaled(limit, Qt::KeepAspectRatio);
}

// The upright picture fitted into `limit`; null when the file gives none.
QImage PreviewPicture(const FolderItem& item, QSize limit, const std::atomic<bool>& stop) {
    QImage stored;
    int orientation = 0;
    // A window's read of the file, made lately or under way, serves when its
    // copy is as large as the preview shows the picture.
    if (const std::optional<imaging::SharedPicture> shared = imaging::SharedDecode::Take(item, kSharedWaitMs, &stop)) {
        orientation = shared->orientation ? shared->orientation : imaging::ReadOrientation(item);
        const QSize needed = ShownSize(shared->storedSize, orientation, limit);
        const QSize copy = shared->image.size();
        if (std::max(copy.width(), copy.height()) + 1 >= std::max(needed.width(), needed.height())) stored = shared->image;
    }
    if (stop.load(std::memory_order_acquire)) return QImage();
    if (stored.isNull()) {
        // Offered to the thumbnails of the file, which wait for it rather
        // than decode it a second time.
        const std::shared_ptr<imaging::SharedDecode> announced = imaging::SharedDecode::Announce(item);
        const imaging::DecodedImage decoded = imaging::DecodeFirstImage(item, limit);
        orientation = decoded.image.isNull() ? 0 : imaging::ReadOrientation(item);
        if (announced) {
            if (decoded.image.isNull())
                announced->End();
            else
                announced->Publish({decoded.image, orientation, decoded.storedSize});
        }
        stored = decoded.image;
    }
    if (stored.isNull()) return QImage();
    QImage upright = imaging::ApplyOrientation(stored, orientation);
    // Turned a quarter, the upright picture may pass the limit again.
    if (upright.width() > limit.width() || upright.height() > limit.height())
        upright = upright.scaled(limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return upright;
}

} // namespace

// What the worker read of the item.
struct QuickLookWindow::Content {
    FolderItem item;
    bool missing = false;
    QImage picture;
    CocoaLibMod::NSWorkSpace::IconFacts icon;
};

QuickLookWindow::QuickLookWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), worker_(std::make_unique<PreviewWorker>(PreviewWorker::Priority::kUserWaits)) {
    setAttribute(Qt::WA_DeleteOnClose);
    // A preview left open does not keep the program running once the last
    // folder window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setObjectName(QStringLiteral("KavioQuickLook"));
    resize(kMinSize);
}

QuickLookWindow::~QuickLookWindow() {
    // No result reaches the window from here on; a read under way ends on
    // its own.
    worker_->Close();
}

QSize QuickLookWindow::MaxWindowSize() const {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize area = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    return (area * 0.8).expandedTo(kMinSize);
}

void QuickLookWindow::SetItem(const FolderItem& item) { Start(item, nullptr); }

void QuickLookWindow::SetFile(const KavioFileRef& file) {
    if (file) Start(file->LastKnownItem(), file);
}

void QuickLookWindow::Start(const FolderItem& item, const KavioFileRef& file) {
    item_ = item;
    picture_ = QImage();
    icon_ = QImage();
    loading_ = true;
    setWindowTitle(PlainText::WindowTitle(item.DisplayName()));
    const QSize limit = MaxWindowSize();
    // The worker never touches the window: only the show, on the main
    // thread while the window's worker is open, does.
    worker_->Request([window = this, item, file, limit](PreviewStop& stop) -> PreviewWorker::Show {
        auto content = std::make_shared<Content>();
        content->item = file ? file->GetFolderItem() : item;
        const FolderItem& found = content->item;
        // A link that leads nowhere answers for itself: it is there.
        const FileStat facts = found.IsNull() ? FileStat() : found.Stat(StatLinks::Follow);
        if (!facts.exists) {
            content->missing = true;
        } else {
            if (!facts.isFolder && BasicFileInfo::FInfo_IsImageFile(found))
                content->picture = PreviewPicture(found, limit, stop.Flag());
            if (stop.Requested()) return nullptr;
            if (content->picture.isNull()) content->icon = CocoaLibMod::NSWorkSpace::sharedWorkspace().iconFactsForFile(found);
        }
        return [window, content] { window->Apply(*content); };
    });
    update();
}

void QuickLookWindow::Apply(const Content& content) {
    loading_ = false;
    if (content.missing) {
        close();
        return;
    }
    item_ = content.item;
    setWindowTitle(PlainText::WindowTitle(item_.DisplayName()));
    picture_ = content.picture;
    if (picture_.isNull()) {
        icon_ = CocoaLibMod::NSWorkSpace::sharedWorkspace().iconImageFromFacts(content.icon, kIconEdge);
        ResizeAboutCentre(kMinSize);
    } else {
        ResizeAboutCentre(picture_.size().expandedTo(kMinSize));
    }
    update();
}

void QuickLookWindow::ResizeAboutCentre(QSize size) {
    if (size == this->size()) return;
    if (!isVisible()) {
        resize(size);
        return;
    }
    QRect area = geometry();
    const QPoint centre = area.center();
    area.setSize(size);
    area.moveCenter(centre);
    setGeometry(area);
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
    const QString name = PlainText::OneLine(item_.DisplayName());
    if (loading_) {
        // The name, and under it the state.
        const int top = (height() - 2 * lineHeight - 8) / 2;
        const QRect nameRect(8, top, width() - 16, lineHeight);
        g.setPen(Qt::white);
        g.drawText(nameRect, Qt::AlignHCenter | Qt::AlignTop,
                   fontMetrics().elidedText(name, Qt::ElideMiddle, nameRect.width()));
        g.setPen(kLoadingText);
        g.drawText(nameRect.translated(0, lineHeight + 8), Qt::AlignHCenter | Qt::AlignTop, MC::Loading_r());
        return;
    }
    const int top = (height() - kIconEdge - lineHeight - 8) / 2;
    g.drawImage(QPoint((width() - kIconEdge) / 2, top), icon_);
    g.setPen(Qt::white);
    const QRect nameRect(8, top + kIconEdge + 8, width() - 16, lineHeight);
    g.drawText(nameRect, Qt::AlignHCenter | Qt::AlignTop, fontMetrics().elidedText(name, Qt::ElideMiddle, nameRect.width()));
}

void QuickLookWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QuickLookWindow::closeEvent(QCloseEvent* event) {
    // Closed: a read that answers later is dropped.
    worker_->Close();
    QWidget::closeEvent(event);
}

} // namespace kavio
