// SpringListBox: the list box under every folder tree of the folder window,
// a QTreeWidget that takes part in drag and drop the way a folder list
// should. While something is dragged over it the row under the pointer is
// selected (silently: no Change), and a row on which the pointer rests for
// more than SpringDelayMillSec springs open: the row is expanded, then Change
// and DragSpring are raised, in that order, once per rest. A drop is reported
// with the row under the pointer, or -1.
//
// Rows: the list's rows are its items that show (every ancestor expanded), in
// display order; ListIndex, ListCount and every row number of this class and
// its subclasses are positions in that order, kept by RowItem/RowOf. The row
// at a point is found with itemAt (viewport coordinates); y < 0, a point below
// the last row and a list not shown give -1.
// Selecting the row under the pointer during a drag (and the row that
// springs) never scrolls the list, so the row shown as the target is the one
// still under the pointer when it drops.
//
// The rest: a single-shot timer of SpringDelayMillSec is started when the
// pointer comes to a new place over a row (a drag-over at the same place does
// not restart it). When it fires, the row springs only when strictly more than
// the delay has passed on the list's clock (replaceable for tests); otherwise
// the timer waits out the rest. A row springs at most once per rest; leaving
// the list or dropping ends the rest.
//
// Painting: every cell is drawn by the list's delegate in two steps,
// Event_CellBackDropPaint (the background) and Event_CellTextPaint (the
// content). A step answering true has drawn itself; false leaves it to the
// default (the style's item background with the selection; the caption in
// the palette's text colour). The painter a step gets has its origin at the
// cell's top-left and is clipped to the cell; the text origin (x, y) is the
// caption's left edge and base line in those coordinates.
//
// Events: Change, DragSpring, DragExit and DropObject are signals raised
// through virtual Event_ methods that a subclass replaces to consume or
// reshape them; CellBackDropPaint and DragEnter answer through a virtual
// hook that asks the owner's handler when one is set (else false). Mouse,
// key, expansion and other QTreeWidget signals pass through unchanged.
//
// Main thread only. Nothing is caught here: an exception from a handler or a
// subclass reaches the caller (from Qt's event loop, the application's
// notify).
#pragma once

#include "runtime/Clock.h"

#include <QtCore/QHash>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtWidgets/QTreeWidget>
#include <functional>
#include <vector>

class QMimeData;
class QStyleOptionViewItem;
class QTimer;

namespace kavio {

class SpringListBox : public QTreeWidget {
    Q_OBJECT
public:
    explicit SpringListBox(QWidget* parent = nullptr);
    ~SpringListBox() override;

    // Milliseconds the pointer must rest on a row during a drag before the
    // row springs open.
    int SpringDelayMillSec = 1000;
    // When true, a drag that leaves the list (without a drop) puts back the
    // selection it found when it entered (none when that row is gone); the
    // restore raises Change.
    bool ShouldRestoreOnDragExit = false;

    // --- rows
    int ListCount() const;
    // The selected row, -1 for none.
    int ListIndex() const;
    // Selects a row (-1 or any row out of range: none). Raises Change when
    // the selection changes, unless a drag-over is being handled.
    void SetListIndex(int row);
    // The item of a row, null out of range; the row of an item, -1 when it
    // does not show.
    QTreeWidgetItem* RowItem(int row) const;
    int RowOf(const QTreeWidgetItem* item) const;
    bool RowExpanded(int row) const;
    // Expands or collapses a row (QTreeWidget's own notifications follow).
    void SetRowExpanded(int row, bool expanded);
    // The first row that shows at the top (the scroll position).
    int ScrollPosition() const;
    // The row at a y of the viewport, -1 for none (see above).
    int Prv_GetRowIndexAtY(int y) const;
    // The row at a point of the viewport, -1 for none.
    int RowAtPoint(const QPoint& viewportPoint) const;

    // --- collaborators
    void SetClock(ClockFn clock);
    const ClockFn& Clock() const { return clock_; }
    void SetCellBackDropPaintHandler(std::function<bool(QPainter& g, const QSize& cell, int row, int column)> handler);
    void SetDragEnterHandler(std::function<bool(const QMimeData* obj, Qt::DropAction action)> handler);

    // What the rest timer runs: springs the resting row once more than the
    // delay has passed, else waits the rest. Tests call it with a fake clock.
    void SpringTick();
    // True while a rest is being timed (the pointer rests on a row that has
    // not sprung yet).
    bool IsSpringPending() const;

Q_SIGNALS:
    void Change();
    void DragSpring(const QMimeData* obj, int row);
    void DragExit();
    void DropObject(const QMimeData* obj, int row, Qt::DropAction action);

protected:
    // g covers the cell (origin at its top-left); true: the background is drawn.
    virtual bool Event_CellBackDropPaint(QPainter& g, const QSize& cell, int row, int column);
    // g as above; (x, y) the caption's origin; true: the content is drawn.
    virtual bool Event_CellTextPaint(QPainter& g, const QSize& cell, int row, int column, int x, int y);
    virtual void Event_DragOver(const QPoint& viewportPoint, const QMimeData* obj, Qt::DropAction action);
    virtual void Event_Change();
    // True refuses the drag.
    virtual bool Event_DragEnter(const QMimeData* obj, Qt::DropAction action);
    virtual void Event_DragExit();
    virtual void Event_DropObject(const QPoint& viewportPoint, const QMimeData* obj, Qt::DropAction action);

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // The caption's left edge in a cell, in pixels.
    static constexpr int kTextInset = 3;

    // Runs fn without raising Change for the selection changes it makes.
    void RunQuietly(const std::function<void()>& fn);

private:
    friend class SpringListDelegate;
    void PaintCell(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index);
    void PaintDefaultBackground(QPainter& painter, const QStyleOptionViewItem& option);
    void PaintDefaultText(QPainter& painter, const QStyleOptionViewItem& option, int x, int y);
    const std::vector<QTreeWidgetItem*>& Rows() const;
    void EndRest();
    // Selects a row without scrolling the list.
    void SelectInPlace(int row);
    // Runs fn with drag-over in progress (selection changes raise nothing).
    template <class Fn>
    void Silently(Fn fn);

    mutable std::vector<QTreeWidgetItem*> rows_;
    mutable QHash<const QTreeWidgetItem*, int> rowOf_;
    mutable bool rowsDirty_ = true;

    bool Prv_IsOnDragOver = false;
    // The row selected when the drag entered (invalid: none).
    QPersistentModelIndex Prv_SavedListIndex;

    ClockFn clock_;
    QTimer* springTimer_ = nullptr;
    QPointer<QMimeData> springObj_;
    QPoint springPoint_;
    int springRow_ = -1;
    double restStart_ = 0; // microseconds
    bool sprung_ = false;

    std::function<bool(QPainter&, const QSize&, int, int)> cellBackDropPaintHandler_;
    std::function<bool(const QMimeData*, Qt::DropAction)> dragEnterHandler_;
};

} // namespace kavio
