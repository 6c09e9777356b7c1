// ToolBarView: the mouse, file drops and the drag window's reports.
#include "folderview/toolbar/ToolBarView.h"

#include "core/errors/LogMng.h"
#include "folderview/toolbar/ToolBarItemWinDragging.h"
#include "model/CopyMoveService.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QMouseEvent>

namespace kavio {

namespace {

const QString kToolBarViewInputSender = QStringLiteral("ToolBarView");

QPoint At(const QMouseEvent& event) { return event.position().toPoint(); }

// The local files of dragged data, in drag order.
QList<FolderItem> LocalFiles(const QMimeData* data) { return CopyMoveServices::DraggedItems(data); }

} // namespace

ToolBarItemWinDragging* ToolBarView::DragWindow() const { return dragWindow_.data(); }

// ---- the press, the drag test and the release

bool ToolBarView::Event_MouseDown(int64_t x, int64_t y) {
    if (!db_) return false;
    const ToolBarItemRef item = db_->GetItemAtX(x, MarginLeftPx);
    // Stored even when null: a press beside the items clears the previous focus, so the following
    // drag and release find nothing to act on.
    focusedItem_ = item;
    db_->SelectItem(item);
    db_->Update(this);
    if (!item) return false;
    dragChecker_.emplace(x, y, clock_);
    return true;
}

void ToolBarView::Event_MouseDrag(int64_t x, int64_t y) {
    // The checker of an earlier press is still there after a press on empty space, so the focused
    // item must be tested as well. Once a drag runs, further moves must not open a second drag
    // window.
    if (isDragging_ || !dragChecker_ || !focusedItem_) return;
    if (!dragChecker_->IsDrag(x, y)) return;
    StartDrag();
}

void ToolBarView::StartDrag() {
    const ToolBarItemRef item = focusedItem_;
    // Hidden and redrawn before the drag window exists, so the row already shows the gap when the
    // floating item appears.
    item->Visible = false;
    Redraw();
    auto* window = new ToolBarItemWinDragging(mouse_, clock_);
    dragWindow_ = window;
    // The grab point inside the item. Left counts from the start of the row and the press from the
    // edge of the bar, so the margin comes off too: a press at 130 with Left 100 and a margin of
    // 10 gives 20.
    const int64_t ox = dragChecker_->X() - item->Left - MarginLeftPx;
    const int64_t oy = dragChecker_->Y();
    isDragging_ = window->Init(ox, oy, this, item);
    if (!isDragging_) {
        // The button came up before the window could look: the item shows
        // again, and the release still chooses it.
        item->Visible = true;
        Redraw();
        return;
    }
    // The bar's window in front again, without taking the press's grab; the
    // floating item above it even where no window manager keeps it on top.
    this->window()->raise();
    window->Show();
}

void ToolBarView::Event_MouseUp(int64_t x, int64_t) {
    // During a drag the release belongs to the drag window, whose DropIn or DropOut report clears
    // the focus and the drag flag. Clearing them here would take the item away before that report
    // comes.
    if (!db_ || isDragging_) return;
    const ToolBarItemRef item = db_->GetItemAtX(x, MarginLeftPx);
    // Compares the item under the release with the pressed one, so sliding to a neighbour and
    // letting go there chooses nothing.
    if (item && item == focusedItem_) SelectItem(item);
    // Choosing may have detached the bar (a script closing its window).
    if (db_) db_->SelectItem(nullptr);
    focusedItem_ = nullptr;
    Redraw();
}

void ToolBarView::Event_MouseMove(int64_t x, int64_t) {
    if (!isDragging_ || !focusedItem_ || !db_) return;
    const bool over = db_->GetItemAtX(x, MarginLeftPx) == focusedItem_;
    // Redraws only when the pointer crosses the item's border, not on each move.
    if (focusedItem_->IsSelected == over) return;
    focusedItem_->IsSelected = over;
    Redraw();
}

void ToolBarView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint p = At(*event);
    if (Event_MouseDown(p.x(), p.y())) event->accept();
    else event->ignore();
}

void ToolBarView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = At(*event);
    // With the left button held, a move feeds the drag test. With no button down it only updates
    // the highlight of an item still being dragged; moves with just another button held do
    // nothing.
    if (event->buttons().testFlag(Qt::LeftButton)) Event_MouseDrag(p.x(), p.y());
    else if (event->buttons() == Qt::NoButton) Event_MouseMove(p.x(), p.y());
}

void ToolBarView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = At(*event);
    Event_MouseUp(p.x(), p.y());
}

// ---- drops

void ToolBarView::Event_DropObject(const QList<FolderItem>& files) {
    if (!db_) return;
    QList<FolderItem> targets;
    for (const FolderItem& file : files)
        if (!file.IsNull()) targets.append(file);
    db_->CreateItemsLater(targets);
}

void ToolBarView::dragEnterEvent(QDragEnterEvent* event) {
    if (EnableToAppend && !LocalFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
    else event->ignore();
}

void ToolBarView::dragMoveEvent(QDragMoveEvent* event) {
    if (EnableToAppend && !LocalFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
    else event->ignore();
}

void ToolBarView::dropEvent(QDropEvent* event) {
    const QList<FolderItem> files = LocalFiles(event->mimeData());
    // Tested again at the drop, since EnableToAppend is a public field that may change after the
    // drag entered.
    if (!EnableToAppend || files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Event_DropObject(files);
}

// ---- the drag window's reports

void ToolBarView::DraggingItemEnter(const ToolBarItemRef&) {}

void ToolBarView::DraggingItemMove(const ToolBarItemRef& item, int64_t x, int64_t) {
    if (!db_ || !dragChecker_ || !item) return;
    const ToolBarItemRef target = db_->GetItemAtX(x, MarginLeftPx);
    // Over empty space or the item's own place the order stays, so holding the pointer still after
    // a move starts no further animation.
    if (!target || target == item) return;
    // Both sides are measured from the start of the row. With Left 100, Width 40 and a margin of
    // 10 the centre is 120: x 130 gives 120 and moves the item after the target, x 129 gives 119
    // and moves it before. The double keeps the half pixel of an odd width.
    if (double(x - MarginLeftPx) >= double(item->Left) + double(item->Width) * 0.5) {
        db_->MoveItemAfter(item, target);
        LogMng::AddToLog(kToolBarViewInputSender, QStringLiteral("MoveItemAfter"));
    } else {
        db_->MoveItemBefore(item, target);
        LogMng::AddToLog(kToolBarViewInputSender, QStringLiteral("MoveItemBefore"));
    }
    Arrange();
}

void ToolBarView::DraggingItemExit(const ToolBarItemRef& item) {
    if (!db_) return;
    // A null neighbour stands for the end of the row.
    db_->MoveItemBefore(item, nullptr);
    Arrange();
}

void ToolBarView::DraggingItemDropIn(const ToolBarItemRef& item, int64_t, int64_t) {
    if (item) {
        item->Visible = true;
        // Undoes the highlight Event_MouseMove may have set between the release and this report.
        item->IsSelected = false;
    }
    Redraw();
    if (db_) db_->SelectItem(nullptr);
    focusedItem_ = nullptr;
    isDragging_ = false;
}

void ToolBarView::DraggingItemDropOut(const ToolBarItemRef& item) {
    if (item) item->Visible = true;
    if (db_) {
        // Removed before Arrange, so the animation closes the gap over the remaining items. The
        // local reference of the caller is still used by nothing after this.
        db_->RemoveItem(item);
        db_->SelectItem(nullptr);
    }
    Arrange();
    // Arrange animates this bar alone; the redraw brings the store's other bars up to date.
    Redraw();
    focusedItem_ = nullptr;
    isDragging_ = false;
}

} // namespace kavio
