// The grid's mouse: a press selects through the viewer, arms click-and-wait
// renaming on a name, opens the selection on a double click; a drag from an
// item drags the selection out (KavioFileViewPanelDrag.cpp), a drag from
// anywhere else draws the rubber band, which inverts the selection of the
// items it covers against the selection at its start.
#include "folderview/panels/grid/KavioFileViewPanel.h"
#include "platform/files/ItemPermissions.h"

#include "viewers/ViewerCommandHooks.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QMenu>

namespace kavio {

namespace {

// What a press at (x, y) meets: the item number (0 for none), and whether
// the point lies on the item's selectable part or on its name.
struct PressHit {
    int64_t num = 0;
    KavioFileRef item;
    bool onSelectable = false;
    bool onName = false;
};

} // namespace

bool KavioFileViewPanel::Event_MouseDown(int64_t x, int64_t y, bool shift, bool contextual) {
    setFocus(Qt::MouseFocusReason);
    PressHit hit;
    hit.num = GetFileNumAtPoint(x, y);
    hit.item = CrFolder()->GetContentsAtNum(int(hit.num));
    if (hit.item) {
        const KavioFileViewPtr v = KavioFileView::Of(*hit.item);
        if (v) {
            hit.onSelectable = v->IsPointSelectable(x - v->Left, y - v->Top);
            hit.onName = v->IsPointNameEdit(x - v->Left, y - v->Top);
        }
    }
    const ViewerRef vi = ViewerSelfInterface();
    bool changed = false;
    if (vi) {
        if (hit.onSelectable)
            changed = vi->SelectAtNum(hit.num, shift, true);
        else if (!shift)
            changed = vi->SelectAtNum(-1, false, true);
    }
    NameEditorLaunchWatcher.reset();
    // A click that waits on a name renames what the system lets the user
    // rename (the folder's permission, the sticky rule), by the facts the
    // folder's listing holds (and its watch saw last).
    if (vi && hit.onName && hit.item->LastKnownExists() &&
        ItemPermissions::Rename(CrFolder()->HoldingFolderFacts(*hit.item), hit.item->LastKnownPermissions(),
                                PermissionBits::Current()) == ItemPermissions::Refusal::None)
        NameEditorLaunchWatcher = std::make_shared<PanelNameEditorChecker>(vi, hit.item, Now);
    if (changed) vi->Redraw(true);
    if (MouseClickInfo && MouseClickInfo->IsDoubleClick(x, y)) {
        NameEditorLaunchWatcher.reset();
        if (vi) ViewerCommandHooks::ViewerOFI_Open(vi, false);
    }
    MouseClickInfo.emplace(x, y, Now);
    StatesDragType = hit.onSelectable ? 1 : 2;
    Q_EMIT MouseDown(x, y, hit.num);
    return !contextual;
}

void KavioFileViewPanel::Event_MouseDrag(int64_t x, int64_t y) {
    if (StatesDragType == 1) {
        StartItemDrag(x, y);
        return;
    }
    if (StatesDragType != 2 || !MouseClickInfo) return;
    const ClickInfo& c = *MouseClickInfo;
    if (!MouseDragPoint) {
        MouseDragPoint = QPoint(int(c.X()), int(c.Y()));
        return;
    }
    const QPoint p{int(x), int(y)};
    if (*MouseDragPoint == p) return;
    const QList<int64_t> before =
        GetFileNumInRect(c.X(), c.Y(), MouseDragPoint->x() - c.X(), MouseDragPoint->y() - c.Y());
    MouseDragPoint = p;
    const QList<int64_t> after = GetFileNumInRect(c.X(), c.Y(), p.x() - c.X(), p.y() - c.Y());
    const KavioFolderRef folder = CrFolder();
    // An item in both rectangles is toggled twice and keeps its state.
    for (const QList<int64_t>* list : {&before, &after})
        for (const int64_t n : *list) {
            const KavioFileRef item = folder->GetContentsAtNum(int(n));
            if (item) item->SetSelect(!item->IsSelected());
        }
    Redraw();
}

void KavioFileViewPanel::Event_MouseUp(int64_t, int64_t) {
    if (StatesDragType == 2) {
        StatesDragType = 0;
        MouseClickInfo.reset();
        MouseDragPoint.reset();
        Redraw();
    }
    MouseDragPoint.reset();
    StatesDragType = 0;
}

// --- Qt's events

void KavioFileViewPanel::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const bool contextual = event->button() == Qt::RightButton;
    // Only a press the handler keeps sends its drags and release on;
    // contextMenuEvent follows a secondary press.
    pressTracked_ = Event_MouseDown(p.x(), p.y(), event->modifiers().testFlag(Qt::ShiftModifier), contextual);
    event->accept();
}

// Qt turns a second quick press into a double-click event; the press
// handler makes its own double-click test.
void KavioFileViewPanel::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void KavioFileViewPanel::mouseMoveEvent(QMouseEvent* event) {
    if (!pressTracked_ || !event->buttons().testFlag(Qt::LeftButton)) return;
    const QPoint p = event->position().toPoint();
    Event_MouseDrag(p.x(), p.y());
    event->accept();
}

void KavioFileViewPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressTracked_) return;
    pressTracked_ = false;
    const QPoint p = event->position().toPoint();
    Event_MouseUp(p.x(), p.y());
    event->accept();
}

// The secondary press has already selected; the window fills the menu and
// runs the chosen entry.
void KavioFileViewPanel::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    Q_EMIT ConstructContextualMenu(&menu);
    if (menu.isEmpty()) return;
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen) Q_EMIT ContextualMenuAction(chosen);
    event->accept();
}

} // namespace kavio
