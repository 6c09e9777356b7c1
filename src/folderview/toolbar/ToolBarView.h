// ToolBarView: a bar of toolbar items on screen. It shows the items of one
// store (ToolBarDB) in a row and turns the user's mouse into the toolbar's
// operations: a click (press and release over one item, however long it was
// held) chooses the item: a ".ppref" document runs as a script item, any
// other item goes to the subclass (Event_ItemSelected), once a worker has
// found the target and its facts (or read the script), as the target's disk
// may not answer; local files dropped
// on the bar become new items at the end of the row; an item pulled more than
// 4 px (2 px after 250 ms) is carried by a drag window
// (ToolBarItemWinDragging), which reports where the pointer goes
// (Dragging*): along the bar the item changes places, released off the bar it
// is removed with its entry file.
//
// The bar keeps the implicit grab of its press during a drag, so the release
// reaches the application (and the mouse state the drag window polls) even
// outside the window.
//
// Opening: at its first show the bar switches dropping, removing and
// arranging on, raises Event_Open (the subclass attaches the store there, the
// owner sets the margins) and then accepts file drops when EnableToAppend is
// still on. Closing (Event_Close, also run by the destructor) detaches the
// bar from its store; a drag running then shows its item again on the
// store's other bars.
//
// Collaborators for tests: the clock of the press (drag test) and the drag
// window's ticks, and the mouse state the drag window polls.
//
// Ownership: the bar holds its store (shared) and its pressed item; the store
// refers back without owning. The drag window owns itself. Main thread only.
// Nothing is caught here: an exception of the store, an item, the drag window
// or a script goes to the caller of the event.
#pragma once

#include "core/input/ClickInfo.h"
#include "core/input/MouseState.h"
#include "folderview/toolbar/ToolBarDB.h"
#include "folderview/toolbar/ToolBarViewIF.h"
#include "runtime/Clock.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <memory>
#include <optional>

namespace kavio {

class ToolBarItemWinDragging;

class ToolBarView : public QWidget, public ToolBarViewIF {
    Q_OBJECT

public:
    explicit ToolBarView(QWidget* parent = nullptr);
    ~ToolBarView() override;

    // ---- what the owner sets
    int64_t MarginLeftPx = 0;
    int64_t MarginRightPx = 0;
    bool PlotDirectMode = true;
    bool EnableToAppend = false;
    bool EnableToremove = false;
    bool EnableToArrange = false;

    // ---- collaborators; empty or null restore the system's
    void SetClock(ClockFn clock);
    void SetMouseState(std::shared_ptr<const MouseState> mouse);
    const ClockFn& Clock() const { return clock_; }
    const std::shared_ptr<const MouseState>& Mouse() const { return mouse_; }

    // ---- ToolBarViewIF
    QWidget* BarWidget() override { return this; }
    bool PlotDirect() const override { return PlotDirectMode; }
    int64_t MarginLeft() const override { return MarginLeftPx; }
    int64_t MarginRight() const override { return MarginRightPx; }
    void SetImg(const Picture& picture) override;

    // ---- the bar's operations
    // Registers with the store (nullptr: releases itself from the current one).
    void SetTargetDB(const ToolBarDBRef& store);
    // Every bar of the store drawn again; nothing without a store.
    void Redraw();
    // This bar's items glide to their new places.
    void Arrange();
    // Chooses the item (see above); nothing for nullptr or an item whose
    // target has no file item.
    void SelectItem(const ToolBarItemRef& item);
    // A chosen item is being looked at (tests).
    bool Choosing() const { return choosing_ > 0; }

    // ---- the drag window's reports (bar coordinates)
    // Coming onto the bar changes nothing until the next move.
    virtual void DraggingItemEnter(const ToolBarItemRef& item);
    // Over another item: the dragged item jumps to its right when x is at or
    // right of the dragged item's own centre, else to its left; animated.
    virtual void DraggingItemMove(const ToolBarItemRef& item, int64_t x, int64_t y);
    // The item goes to the end of the row; the others close up.
    virtual void DraggingItemExit(const ToolBarItemRef& item);
    // The item shows again where it last moved to.
    virtual void DraggingItemDropIn(const ToolBarItemRef& item, int64_t x, int64_t y);
    // The item leaves the store with its entry file. A bar without store
    // only shows it again.
    virtual void DraggingItemDropOut(const ToolBarItemRef& item);

    // ---- the canvas's events, in bar coordinates (the Qt handlers call them)
    // True: the bar takes the drag and the release of this press.
    bool Event_MouseDown(int64_t x, int64_t y);
    void Event_MouseDrag(int64_t x, int64_t y);
    void Event_MouseUp(int64_t x, int64_t y);
    void Event_MouseMove(int64_t x, int64_t y);
    // Adds the files in their order once a worker has found them (the store's
    // CreateItemsLater); nothing without a store.
    void Event_DropObject(const QList<FolderItem>& files);
    // Detaches the bar from its store.
    void Event_Close();

    // ---- state
    const ToolBarDBRef& DB() const { return db_; }
    bool IsDragging() const { return isDragging_; }
    const ToolBarItemRef& FocusedItem() const { return focusedItem_; }
    const Picture& BackImg() const { return backImg_; }
    // The drag window of the last drag while it lives.
    ToolBarItemWinDragging* DragWindow() const;
    bool IsOpened() const { return opened_; }

protected:
    // Raised once when the bar opens, before drops are decided.
    virtual void Event_Open() {}
    // Raised for a chosen item that is not a script item, with the target's
    // item and facts (links followed) as a worker found them.
    virtual void Event_ItemSelected(const KavioFileRef&, const FolderItem&, const FileStat&) {}
    // Raised at the end of every paint, after the store has drawn.
    virtual void Event_Paint(QPainter&) {}

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void OpenBar();
    void StartDrag();

    Picture backImg_;
    ToolBarDBRef db_;
    bool isDragging_ = false;
    ToolBarItemRef focusedItem_;
    std::optional<ClickInfo> dragChecker_;
    bool opened_ = false;
    QPointer<ToolBarItemWinDragging> dragWindow_;
    ClockFn clock_;
    std::shared_ptr<const MouseState> mouse_;
    int choosing_ = 0;
};

} // namespace kavio
