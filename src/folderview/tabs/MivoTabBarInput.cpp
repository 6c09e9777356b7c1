// MivoTabBar: mouse presses, drags and hovering, and outside drags.
//
// Press states: 0 none; 1 the pressed item handled the press itself (its
// close box: the release goes to it); 10 a plain press, a click that selects
// at release unless it becomes a drag; 11 a tab drag, carried by the drag
// window until the release shows the item again.
#include "folderview/tabs/MivoTabBar.h"

#include "core/errors/ErrMng.h"

#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDragLeaveEvent>
#include <QtGui/QDragMoveEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QMouseEvent>

namespace kavio {

namespace {
// Milliseconds an outside drag rests over the bar before it selects tabs.
constexpr double kSpringMs = 500.0;

QPoint At(const QPointF& p) { return p.toPoint(); }
} // namespace

// ---- the bar's own steps

bool MivoTabBar::Event_MouseDown(int x, int y) {
    MivoTabItem* hit = TabAtPoint(x);
    if (!hit) return false;
    const MivoTabItemRef item = hit->weak_from_this().lock();
    const sPoint p = toLocal(*item, x, y);
    const bool handled = item->MouseDown(p.x, p.y);
    dragMode_ = handled ? kDragItemHandled : kDragPressed;
    draggingTabItem_ = item;
    const std::shared_ptr<ClockFn> clock = clock_;
    dragPoint_.emplace(x, y, [clock] { return (*clock)(); });
    return true;
}

void MivoTabBar::Event_MouseDrag(int x, int y) {
    if (dragMode_ != kDragPressed || !draggingTabItem_ || !dragPoint_) return;
    if (!dragPoint_->IsDrag(x, y)) return;
    dragMode_ = kDragDragging;
    const MivoTabItemRef item = draggingTabItem_;
    Q_EMIT TabDragStarted(item.get());
    // The tab leaves an empty place; it keeps its slot in the layout.
    item->Visible = false;
    update();
    StartTabDrag();
}

void MivoTabBar::StartTabDrag() {
    const MivoTabDragFactory factory = dragFactory_ ? dragFactory_ : RegisteredTabDragFactory();
    MivoTabDragWindow* window = factory ? factory(*this) : nullptr;
    if (!window) {
        ErrMng::LogError(QStringLiteral("MivoTabBar.MouseDrag"), QStringLiteral("No tab drag window"));
        return;
    }
    if (draggingTabItem_) window->StartDrag(draggingTabItem_.get());
}

void MivoTabBar::Event_MouseUp(int x, int y) {
    const MivoTabItemRef item = draggingTabItem_;
    const int mode = dragMode_;
    if (item) {
        if (mode == kDragItemHandled) {
            const sPoint p = toLocal(*item, x, y);
            item->MouseUp(p.x, p.y);
        } else if (mode == kDragPressed) {
            // A click selects at release; a system item selects nothing.
            const int i = IndexOf(item.get());
            if (i >= 0) ChangeTab(i);
        } else if (mode == kDragDragging) {
            item->Visible = true;
        }
    }
    draggingTabItem_.reset();
    dragPoint_.reset();
    dragMode_ = kDragNone;
    update();
}

void MivoTabBar::Event_MouseMove(int x, int y) {
    const int i = TabIndexAtPoint(x, false);
    if (i < 0 && i == lastFocusIndex_) return;
    if (i != lastFocusIndex_) {
        if (MivoTabItem* old = GetAt(lastFocusIndex_)) {
            const sPoint p = toLocal(*old, x, y);
            old->MouseExit(p.x, p.y);
        }
        if (MivoTabItem* now = GetAt(i)) {
            const sPoint p = toLocal(*now, x, y);
            now->MouseEnter(p.x, p.y);
        }
    }
    if (MivoTabItem* hovered = GetAt(i)) {
        const sPoint p = toLocal(*hovered, x, y);
        hovered->MouseMove(p.x, p.y);
    }
    lastFocusIndex_ = i;
    update();
}

void MivoTabBar::Event_DragEnter(const QMimeData*, Qt::DropAction) { dragEnterTime_ = Now(); }

void MivoTabBar::Event_DragOver(int x, int, const QMimeData*, Qt::DropAction) {
    // Not reset by a change: once the wait is over, every tab the pointer
    // rests on is selected at the next move.
    if ((Now() - dragEnterTime_) / 1000.0 <= kSpringMs) return;
    const int i = TabIndexAtPoint(x, false);
    if (i >= 0 && i != SelectedIndex) ChangeTab(i);
}

void MivoTabBar::Event_DragExit() { dragEnterTime_ = 0; }

bool MivoTabBar::Event_DropObject(int x, const QMimeData* obj, Qt::DropAction action) {
    const int i = TabIndexAtPoint(x, false);
    if (i < 0) return false;
    if (i != SelectedIndex) ChangeTab(i);
    Q_EMIT DropObject(obj, i, action);
    return true;
}

bool MivoTabBar::Accepts(const QMimeData* obj) const {
    if (dragFormats_.isEmpty()) return true;
    if (!obj) return false;
    for (const QString& format : dragFormats_) {
        if (obj->hasFormat(format)) return true;
    }
    return false;
}

// ---- Qt events

void MivoTabBar::mousePressEvent(QMouseEvent* event) {
    const QPoint p = At(event->position());
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A press whose release never came (taken by a pop-up) ends here.
    if (dragMode_ == kDragDragging && draggingTabItem_) draggingTabItem_->Visible = true;
    draggingTabItem_.reset();
    dragMode_ = kDragNone;
    if (!Event_MouseDown(p.x(), p.y())) {
        event->ignore();
        return;
    }
    event->accept();
}

void MivoTabBar::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = At(event->position());
    if (dragMode_ != kDragNone && event->buttons().testFlag(Qt::LeftButton)) {
        Event_MouseDrag(p.x(), p.y());
    } else if (event->buttons() == Qt::NoButton) {
        Event_MouseMove(p.x(), p.y());
    }
}

void MivoTabBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || dragMode_ == kDragNone) {
        event->ignore();
        return;
    }
    const QPoint p = At(event->position());
    Event_MouseUp(p.x(), p.y());
}

void MivoTabBar::dragEnterEvent(QDragEnterEvent* event) {
    if (!Accepts(event->mimeData())) {
        event->ignore();
        return;
    }
    Event_DragEnter(event->mimeData(), event->proposedAction());
    event->acceptProposedAction();
}

void MivoTabBar::dragMoveEvent(QDragMoveEvent* event) {
    const QPoint p = At(event->position());
    Event_DragOver(p.x(), p.y(), event->mimeData(), event->proposedAction());
    // The drop stays allowed over the whole bar.
    event->acceptProposedAction();
}

void MivoTabBar::dragLeaveEvent(QDragLeaveEvent* event) {
    Event_DragExit();
    event->accept();
}

void MivoTabBar::dropEvent(QDropEvent* event) {
    // The tab under the drop's own position, not under the cursor now.
    if (Event_DropObject(At(event->position()).x(), event->mimeData(), event->dropAction())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

} // namespace kavio
