// The grid as drag source and drop target.
//
// A drag of items carries the selected files as "text/uri-list" (the lead
// item first), the private type "application/x-kavio-kvdg" holding "kvDg"
// that marks a drag made by a grid of this program, and the lead cell's
// picture. Over the grid, a folder cell under the pointer (its selectable
// part) becomes the only selected item; a resting pointer springs it open:
// an internal drag after more than a second without moving (Qt sends no
// notifications while the pointer rests, so a one-shot timer stands in for
// the still notification), an outside drag through a one-second
// TaskWaitRun when ShouldUseSpringFolder is on. Both springs stop when the
// drag leaves the panel or drops. A drop moves the files (copies them with
// Ctrl, as KavioFolder::MoveFInto reads it) into the highlighted folder or
// the panel's own, and saves the first dropped picture as a new file.
#include "folderview/panels/grid/KavioFileViewPanel.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "folderview/panels/TOpenSelection.h"
#include "model/CopyMoveService.h"
#include "model/KavioFolderMng.h"
#include "model/kinds/KavioPickUpFolder.h"
#include "model/kinds/KavioPickupMng.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/ViewerCommandHooks.h"

#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDrag>
#include <QtGui/QDragMoveEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

namespace kavio {

namespace {

bool IsInternal(const QMimeData& data) {
    return !data.data(QString::fromLatin1(KavioFileViewPanel::kDragMime)).isEmpty();
}

bool IsAccepted(const QMimeData& data) { return data.hasUrls() || data.hasImage() || IsInternal(data); }

} // namespace

// --- drag out

void KavioFileViewPanel::StartItemDrag(int64_t x, int64_t y) {
    const KavioFolderRef folder = CrFolder();
    if (dynamic_cast<KavioPickUpFolder*>(folder.get()) && !KavioPickupMng::IsEnablePickupItemDragging()) return;
    if (!MouseClickInfo || !MouseClickInfo->IsDrag(x, y)) return;
    NameEditorLaunchWatcher.reset();
    const KFListRef selection = folder->Selection();
    if (selection->Count() == 0) return;
    const ClickInfo press = *MouseClickInfo;
    KavioFileRef lead = folder->GetContentsAtNum(int(GetFileNumAtPoint(press.X(), press.Y())));
    if (!lead) lead = selection->GetFileAtIndex(0);
    QDrag drag(this);
    drag.setMimeData(MakeDragData(lead, selection));
    const KavioFileViewPtr view = KavioFileView::Of(*lead);
    if (view) {
        const Picture picture = view->GetImgView(lead);
        if (picture && !picture->Image().isNull()) {
            // The cell inset by kDragInset points on every side, at the
            // picture's scale.
            const double scale = double(picture->Image().width()) / double(std::max<int64_t>(1, view->Width));
            const QRect inset(kDragInset, kDragInset, int(view->Width) - 2 * kDragInset,
                              int(view->Height) - 2 * kDragInset);
            QPixmap pixmap = QPixmap::fromImage(picture->Image().copy(
                QRect(int(inset.x() * scale), int(inset.y() * scale), int(inset.width() * scale),
                      int(inset.height() * scale))));
            pixmap.setDevicePixelRatio(scale);
            drag.setPixmap(pixmap);
            drag.setHotSpot(QPoint(int(press.X() - view->Left - kDragInset), int(press.Y() - view->Top - kDragInset)));
        }
    }
    MouseClickInfo.reset();
    if (DragRunner) DragRunner(drag);
    else drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

QMimeData* KavioFileViewPanel::MakeDragData(const KavioFileRef& lead, const KFListRef& selection) {
    if (!lead) return nullptr;
    // The items as last seen: a drag asks no disk (the drop's own work
    // finds a file moved meanwhile).
    QList<QUrl> urls;
    urls.push_back(lead->LastKnownTrueItem().URL());
    for (int i = 0; i < selection->Count(); ++i) {
        const KavioFileRef file = selection->GetFileAtIndex(i);
        if (file && file != lead) urls.push_back(file->LastKnownTrueItem().URL());
    }
    auto* data = new QMimeData();
    data->setUrls(urls);
    data->setData(QString::fromLatin1(kDragMime), QByteArray(kDragMark));
    return data;
}

// --- drag over

int64_t KavioFileViewPanel::TargetFolderAt(int64_t x, int64_t y) {
    const int64_t n = GetFileNumAtPoint(x, y);
    if (n < 1) return 0;
    const KavioFileRef item = CrFolder()->GetContentsAtNum(int(n));
    if (!item) return 0;
    // A real folder (a link to one is no target) as the listing saw it.
    const ItemPermissions::Facts kind = item->LastKnownPermissions();
    if (item->LastKnownTrueItem().IsNull() || !kind.folder || kind.link) return 0;
    const KavioFileViewPtr v = KavioFileView::Of(*item);
    if (!v || !v->IsPointSelectable(x - v->Left, y - v->Top)) return 0;
    return n;
}

bool KavioFileViewPanel::IsSpringTimerActive() const { return springTimer_ && springTimer_->isActive(); }

void KavioFileViewPanel::Event_DragOver(int64_t x, int64_t y, bool internal) {
    const QPoint p{int(x), int(y)};
    const bool moved = !MouseDragOverPoint || *MouseDragOverPoint != p;
    OnDragOver(x, y, moved, internal);
    MouseDragOverPoint = p;
}

void KavioFileViewPanel::OnDragOver(int64_t x, int64_t y, bool moved, bool internal) {
    try {
        const KavioFolderRef folder = CrFolder();
        const int64_t n = TargetFolderAt(x, y);
        const KavioFileRef target = n ? folder->GetContentsAtNum(int(n)) : nullptr;
        const ViewerRef vi = ViewerSelfInterface();
        if (internal) {
            if (moved || !target) {
                if (moved) {
                    LogMng::AddToLog(QStringLiteral("KFV"), QStringLiteral("スプリングの監視はキャンセルされました"));
                    MouseSpringStartMS = 0;
                    if (springTimer_) springTimer_->stop();
                }
            } else {
                if (MouseSpringStartMS == 0 || Now() - MouseSpringStartMS <= kSpringDelayUs) return;
                MouseSpringStartMS = 0;
                if (vi) vi->Open(KavioFolderMng::NewKavioFolderForWindow(target->LastKnownTrueItem()));
                return;
            }
        } else if (MouseSpringWaiter) {
            MouseSpringWaiter->Stop();
            MouseSpringWaiter.reset();
        }
        if (target && !(folder->Selection()->Count() == 1 && target->IsSelected())) {
            folder->SelectNone();
            target->SetSelect(true);
            Redraw();
        }
        if (internal) {
            MouseSpringStartMS = Now();
            // Qt is silent while the pointer rests: the timer is the still
            // notification that springs the folder open.
            if (target) {
                if (!springTimer_) {
                    springTimer_ = new QTimer(this);
                    springTimer_->setSingleShot(true);
                    connect(springTimer_, &QTimer::timeout, this,
                            [this] { OnDragOver(springPoint_.x(), springPoint_.y(), false, true); });
                }
                springPoint_ = QPoint(int(x), int(y));
                springTimer_->start(kSpringDelayMs);
            }
            return;
        }
        if (target && vi && FolderViewerMng::ShouldUseSpringFolder()) {
            LogMng::AddToLog(QStringLiteral("KFV"), target->LastKnownDisplayName() + QStringLiteral("へのスプリングの監視を開始します"));
            MouseSpringWaiter = TaskWaitRun::Create(1.0, std::make_shared<TOpenSelection>(vi), nullptr);
        }
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("KavioFileViewPanel.OnDragOver"), QStringLiteral("Fail At DragOver"));
        ErrMng::LogCaught(QStringLiteral("KavioFileViewPanel.OnDragOver"), QString::fromUtf8(e.what()));
    }
}

void KavioFileViewPanel::StopSprings() {
    if (MouseSpringWaiter) {
        MouseSpringWaiter->Stop();
        MouseSpringWaiter.reset();
    }
    if (springTimer_) springTimer_->stop();
    MouseSpringStartMS = 0;
}

void KavioFileViewPanel::Event_DragExit() {
    unsetCursor();
    MouseDragOverPoint.reset();
    // A folder never springs open once the drag has gone.
    StopSprings();
}

// --- drop

void KavioFileViewPanel::Event_DropObject(const QMimeData& data, int64_t x, int64_t y) {
    unsetCursor();
    MouseDragOverPoint.reset();
    StopSprings();
    const KavioFolderRef folder = CrFolder();
    // The window's folder as last seen: a folder found gone takes nothing.
    const FolderItem current = folder->LastKnownTrueItem();
    if (current.IsNull() || !folder->LastKnownExists()) return;
    const QList<FolderItem> files = CopyMoveServices::DraggedItems(&data);
    if (files.isEmpty()) {
        // Only the first picture that could be saved.
        const ViewerRef vi = ViewerSelfInterface();
        if (vi && data.hasImage()) {
            const QImage image = qvariant_cast<QImage>(data.imageData());
            if (!image.isNull()) ViewerCommandHooks::ViewerOFI_CreateImgFile(vi, PictureObject::FromImage(image));
        }
        return;
    }
    const int64_t n = GetFileNumAtPoint(x, y);
    // The only selected item, when the drop is on it and it is a folder as
    // last seen: the drop goes into it, its disk asked on the copy's or
    // move's worker.
    FolderItem into;
    const KFListRef selection = folder->Selection();
    if (n >= 1 && selection->Count() == 1) {
        const KavioFileRef item = folder->GetContentsAtNum(int(n));
        if (item && item == selection->GetFileAtIndex(0) && item->LastKnownExists() &&
            item->LastKnownPermissions().folder)
            into = item->LastKnownTrueItem();
    }
    const FolderItem destination = into.IsNull() ? current : into;
    if (!CopyMoveServices::IsCopyModifierDown() && files.first().NativePath() == destination.NativePath()) return;
    const auto logged = [name = folder->LastKnownDisplayName()](int code) {
        LogMng::AddToLog(QStringLiteral("KavioFileViewPanel"),
                         name + QStringLiteral("に項目を移動しました。エラーコード：") + QString::number(code));
    };
    if (const auto pickup = std::dynamic_pointer_cast<KavioPickUpFolder>(folder); pickup && into.IsNull()) {
        // A pick-up list looks at the dropped items on a worker; the panel
        // shows them once they are listed.
        pickup->MoveFIntoLater(files, [logged, panel = QPointer<KavioFileViewPanel>(this)](int code) {
            logged(code);
            if (panel) panel->Redraw();
        });
        return;
    }
    logged(into.IsNull() ? folder->MoveFInto(files) : CopyMoveServices::DropIntoSeenFolder(files, into));
    Redraw();
}

// --- Qt's events

// Entering is the first drag-over notification.
void KavioFileViewPanel::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void KavioFileViewPanel::dragMoveEvent(QDragMoveEvent* event) {
    if (!IsAccepted(*event->mimeData())) return;
    event->setDropAction(Keys->CommandDown() ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
    const QPoint p = event->position().toPoint();
    Event_DragOver(p.x(), p.y(), IsInternal(*event->mimeData()));
}

void KavioFileViewPanel::dragLeaveEvent(QDragLeaveEvent* event) {
    Event_DragExit();
    event->accept();
}

void KavioFileViewPanel::dropEvent(QDropEvent* event) {
    const QPoint p = event->position().toPoint();
    event->setDropAction(Keys->CommandDown() ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
    Event_DropObject(*event->mimeData(), p.x(), p.y());
}

} // namespace kavio
