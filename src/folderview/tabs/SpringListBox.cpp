/*
 * Keeps display-order row numbers for a tree, follows a drag across those rows, and paints each
 * cell in two steps. Row numbers come from a cache that changes of the tree only mark as stale;
 * the next lookup rebuilds it, so selection, drag and painting code share one numbering. A
 * drag-over selects the row under the pointer and starts the rest timer; SpringTick expands that
 * row once the rest was long enough, and leaving or dropping ends the rest first. Prv_IsOnDragOver
 * is the shared switch that keeps selection changes made meanwhile from reaching Event_Change.
 */
#include "folderview/tabs/SpringListBox.h"

#include "runtime/PlainText.h"

#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyledItemDelegate>
#include <algorithm>
#include <cmath>

namespace kavio {

// Hands every cell to its list's two painting steps.
class SpringListDelegate : public QStyledItemDelegate {
public:
    explicit SpringListDelegate(SpringListBox* list) : QStyledItemDelegate(list), list_(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        // Fills in the caption, font and palette from the index; the option as passed in has no
        // text, so the default painting would show empty rows without this.
        initStyleOption(&opt, index);
        list_->PaintCell(*painter, opt, index);
    }
    // A pixel of room above and below the text: a caption drawn a pixel
    // below the text origin (the folder tree's) keeps its lowest strokes,
    // an underscore's among them.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(0, 2);
    }

private:
    SpringListBox* list_;
};

namespace {

// Walks depth first, an item before its children, and stops at a collapsed one. With A expanded
// over B and C, followed by D, the rows are A, B, C, D (0 to 3); with A collapsed they are A and
// D, and D becomes row 1.
void AppendShowing(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& rows) {
    rows.push_back(item);
    if (!item->isExpanded()) return;
    for (int i = 0; i < item->childCount(); ++i) AppendShowing(item->child(i), rows);
}

} // namespace

SpringListBox::SpringListBox(QWidget* parent) : QTreeWidget(parent), clock_(SystemClock()) {
    setColumnCount(1);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The view then takes one row's height for the whole list, so a delegate or caption that needs
    // a taller row would be cut off.
    setUniformRowHeights(true);
    // The view does not own its delegate; being the list's child is what gets it deleted.
    setItemDelegate(new SpringListDelegate(this));
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);

    springTimer_ = new QTimer(this);
    springTimer_->setSingleShot(true);
    connect(springTimer_, &QTimer::timeout, this, &SpringListBox::SpringTick);

    // The row order changes with every added, removed, expanded or collapsed
    // item; these connections come first, before any subclass's handlers.
    const auto dirty = [this] { rowsDirty_ = true; };
    // The handlers only set a flag, so adding many rows in a run costs a single rebuild, provided
    // nobody asks for a row number in between.
    connect(model(), &QAbstractItemModel::rowsInserted, this, dirty);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, dirty);
    connect(model(), &QAbstractItemModel::rowsMoved, this, dirty);
    connect(model(), &QAbstractItemModel::modelReset, this, dirty);
    connect(model(), &QAbstractItemModel::layoutChanged, this, dirty);
    connect(this, &QTreeWidget::itemExpanded, this, dirty);
    connect(this, &QTreeWidget::itemCollapsed, this, dirty);
    // The flag is read at the moment the signal arrives, so only changes made while a Silently
    // call is still running are muted.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!Prv_IsOnDragOver) Event_Change();
    });
}

SpringListBox::~SpringListBox() {
    // The items and the model go after this part of the object: their last
    // signals must not reach it.
    disconnect(model(), nullptr, this, nullptr);
    disconnect(this, nullptr, this, nullptr);
}

// ---------------------------------------------------------------- rows

const std::vector<QTreeWidgetItem*>& SpringListBox::Rows() const {
    // Both caches are refilled together, which keeps rowOf_[rows_[i]] equal to i. They hold bare
    // item pointers, so neither the returned vector nor a row number should be kept across a
    // change of the tree.
    if (rowsDirty_) {
        rows_.clear();
        for (int i = 0; i < topLevelItemCount(); ++i) AppendShowing(topLevelItem(i), rows_);
        rowOf_.clear();
        rowOf_.reserve(qsizetype(rows_.size()));
        for (size_t row = 0; row < rows_.size(); ++row) rowOf_.insert(rows_[row], int(row));
        rowsDirty_ = false;
    }
    return rows_;
}

int SpringListBox::ListCount() const { return int(Rows().size()); }

int SpringListBox::ListIndex() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // A selected item hidden under a collapsed ancestor has no row and gives -1 too.
    return selected.isEmpty() ? -1 : RowOf(selected.first());
}

void SpringListBox::SetListIndex(int row) { setCurrentItem(RowItem(row)); }

QTreeWidgetItem* SpringListBox::RowItem(int row) const {
    const auto& rows = Rows();
    return row >= 0 && row < int(rows.size()) ? rows[size_t(row)] : nullptr;
}

int SpringListBox::RowOf(const QTreeWidgetItem* item) const {
    if (!item) return -1;
    // Called for its side effect: rowOf_ may be stale until Rows has run.
    Rows();
    return rowOf_.value(item, -1);
}

bool SpringListBox::RowExpanded(int row) const {
    const QTreeWidgetItem* item = RowItem(row);
    return item && item->isExpanded();
}

void SpringListBox::SetRowExpanded(int row, bool expanded) {
    if (QTreeWidgetItem* item = RowItem(row)) item->setExpanded(expanded);
}

int SpringListBox::ScrollPosition() const {
    const int row = RowAtPoint(QPoint(0, 0));
    // An empty or hidden list has no row at the top and answers 0 rather than -1, so 0 does not
    // prove that a row exists.
    return std::max(row, 0);
}

int SpringListBox::Prv_GetRowIndexAtY(int y) const {
    if (y < 0) return -1;
    // Any x inside the first column finds the row.
    return RowAtPoint(QPoint(columnViewportPosition(0) + std::max(columnWidth(0), 2) / 2, y));
}

int SpringListBox::RowAtPoint(const QPoint& viewportPoint) const {
    if (viewportPoint.y() < 0 || !isVisible()) return -1;
    return RowOf(itemAt(viewportPoint));
}

// ---------------------------------------------------------------- hooks

void SpringListBox::SetClock(ClockFn clock) { clock_ = clock ? std::move(clock) : SystemClock(); }

void SpringListBox::SetCellBackDropPaintHandler(std::function<bool(QPainter&, const QSize&, int, int)> handler) {
    cellBackDropPaintHandler_ = std::move(handler);
}

void SpringListBox::SetDragEnterHandler(std::function<bool(const QMimeData*, Qt::DropAction)> handler) {
    dragEnterHandler_ = std::move(handler);
}

bool SpringListBox::Event_CellBackDropPaint(QPainter& g, const QSize& cell, int row, int column) {
    return cellBackDropPaintHandler_ && cellBackDropPaintHandler_(g, cell, row, column);
}

bool SpringListBox::Event_CellTextPaint(QPainter&, const QSize&, int, int, int, int) { return false; }

void SpringListBox::Event_Change() { Q_EMIT Change(); }

bool SpringListBox::Event_DragEnter(const QMimeData* obj, Qt::DropAction action) {
    return dragEnterHandler_ && dragEnterHandler_(obj, action);
}

// ---------------------------------------------------------------- drag and drop

template <class Fn>
void SpringListBox::Silently(Fn fn) {
    // The former value is put back rather than false, so a nested call does not end the silence of
    // the outer one; the destructor does this even when fn throws.
    const bool was = Prv_IsOnDragOver;
    Prv_IsOnDragOver = true;
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{Prv_IsOnDragOver, was};
    fn();
}

void SpringListBox::RunQuietly(const std::function<void()>& fn) { Silently(fn); }

// A row chosen under the pointer during a drag is selected where it shows:
// scrolling a partly shown row into view would slide another row under the
// pointer, and the drop would go there instead of to the row shown as the
// target.
void SpringListBox::SelectInPlace(int row) {
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    struct Restore {
        SpringListBox* list;
        bool scrolls;
        ~Restore() { list->setAutoScroll(scrolls); }
    } restore{this, scrolls};
    SetListIndex(row);
}

void SpringListBox::dragEnterEvent(QDragEnterEvent* event) {
    const QTreeWidgetItem* selected = RowItem(ListIndex());
    // A persistent index follows the row when others are added or removed above it, and turns
    // invalid when the row itself goes. It is taken before the first drag-over can move the
    // selection.
    Prv_SavedListIndex = selected ? QPersistentModelIndex(indexFromItem(selected)) : QPersistentModelIndex();
    if (Event_DragEnter(event->mimeData(), event->proposedAction())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void SpringListBox::dragMoveEvent(QDragMoveEvent* event) {
    Event_DragOver(event->position().toPoint(), event->mimeData(), event->proposedAction());
    // Accepted over empty space as well, so a drop below the last row still arrives and is
    // reported with row -1.
    event->acceptProposedAction();
}

void SpringListBox::Event_DragOver(const QPoint& viewportPoint, const QMimeData* obj, Qt::DropAction) {
    const int row = Prv_GetRowIndexAtY(viewportPoint.y());
    Silently([&] {
        // Setting the selection only when it differs spares the work on repeated events; row -1
        // clears it.
        if (row != ListIndex()) SelectInPlace(row);
    });
    if (row < 0) {
        EndRest();
        return;
    }
    // Returning here also leaves sprung_ set, so a sprung row stays quiet until the pointer moves.
    // Moving by a single pixel within the row begins a new rest.
    if (row == springRow_ && viewportPoint == springPoint_) return; // still the same rest
    springRow_ = row;
    springPoint_ = viewportPoint;
    // The guarded pointer needs a non-const object; it turns null if the drag's data is destroyed
    // before the timer fires.
    springObj_ = const_cast<QMimeData*>(obj);
    restStart_ = clock_();
    sprung_ = false;
    springTimer_->start(std::max(SpringDelayMillSec, 0));
}

void SpringListBox::SpringTick() {
    if (springRow_ < 0 || sprung_) return;
    const double waited = clock_() - restStart_;
    const double delay = double(SpringDelayMillSec) * 1000.0;
    if (waited <= delay) {
        // The clock counts microseconds, the timer milliseconds. With a delay of 1000 ms and
        // 999,400 waited, 600 remain: rounded up to 1 ms, plus 1, the timer runs 2 ms more. The
        // extra millisecond matters when exactly the delay has passed, since that is not yet
        // enough.
        springTimer_->start(int(std::ceil((delay - waited) / 1000.0)) + 1);
        return;
    }
    // Set before anything is raised, so a handler that runs the event loop cannot make the row
    // spring twice. The row is copied because a handler may end the rest and reset springRow_.
    sprung_ = true;
    const int row = springRow_;
    SetRowExpanded(row, true);
    // Called directly because the drag-over selected this row silently; this is where listeners
    // learn of it.
    Event_Change();
    Q_EMIT DragSpring(springObj_.data(), row);
    // Handlers may have moved the selection, so it is put back on this row number without another
    // Change.
    Silently([&] { SelectInPlace(row); });
}

bool SpringListBox::IsSpringPending() const { return springRow_ >= 0 && !sprung_; }

void SpringListBox::EndRest() {
    springTimer_->stop();
    // With -1 a late SpringTick does nothing, and the next drag-over on a row differs from it and
    // starts a fresh rest.
    springRow_ = -1;
    springObj_.clear();
    sprung_ = false;
}

void SpringListBox::dragLeaveEvent(QDragLeaveEvent*) {
    EndRest();
    Event_DragExit();
}

void SpringListBox::Event_DragExit() {
    if (ShouldRestoreOnDragExit) {
        setCurrentItem(Prv_SavedListIndex.isValid() ? itemFromIndex(Prv_SavedListIndex) : nullptr);
    }
    Q_EMIT DragExit();
}

void SpringListBox::dropEvent(QDropEvent* event) {
    // Ended before the drop is reported, so no row springs while a handler is busy, for instance
    // with a dialog.
    EndRest();
    Event_DropObject(event->position().toPoint(), event->mimeData(), event->proposedAction());
    event->acceptProposedAction();
}

void SpringListBox::Event_DropObject(const QPoint& viewportPoint, const QMimeData* obj, Qt::DropAction action) {
    Q_EMIT DropObject(obj, Prv_GetRowIndexAtY(viewportPoint.y()), action);
}

// ---------------------------------------------------------------- painting

void SpringListBox::PaintCell(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) {
    const int row = RowOf(itemFromIndex(index));
    const int column = index.column();
    const QRect cell = option.rect;
    // Gives a step its own origin and clip, and undoes whatever it changed in the painter. The
    // defaults run outside it because they work from option.rect, which is in viewport
    // coordinates.
    const auto inCell = [&](auto step) {
        painter.save();
        painter.translate(cell.topLeft());
        painter.setClipRect(QRect(QPoint(0, 0), cell.size()));
        const bool done = step();
        painter.restore();
        return done;
    };
    if (!inCell([&] { return Event_CellBackDropPaint(painter, cell.size(), row, column); })) {
        PaintDefaultBackground(painter, option);
    }
    const QFontMetrics metrics(option.font);
    const int x = kTextInset;
    // Centres the line and goes down to its base line: a cell of 20 with a font height of 16 and
    // an ascent of 13 gives 2 + 13 = 15.
    const int y = (cell.height() - metrics.height()) / 2 + metrics.ascent();
    if (!inCell([&] {
            painter.setFont(option.font);
            return Event_CellTextPaint(painter, cell.size(), row, column, x, y);
        })) {
        PaintDefaultText(painter, option, x, y);
    }
}

void SpringListBox::PaintDefaultBackground(QPainter& painter, const QStyleOptionViewItem& option) {
    // Works on a copy stripped of text and icon, so the style draws only the background and
    // selection; without the mouse-over state no hover highlight appears.
    QStyleOptionViewItem back(option);
    back.text.clear();
    back.icon = QIcon();
    back.features &= ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration);
    back.state &= ~QStyle::State_MouseOver;
    style()->drawControl(QStyle::CE_ItemViewItem, &back, &painter, this);
}

void SpringListBox::PaintDefaultText(QPainter& painter, const QStyleOptionViewItem& option, int x, int y) {
    const bool selected = option.state & QStyle::State_Selected;
    painter.save();
    painter.setFont(option.font);
    painter.setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect cell = option.rect;
    painter.setClipRect(cell);
    // The painter is not moved here, so the cell's corner is added: for a cell at (0, 40), the
    // origin (3, 15) lands at (3, 55).
    painter.drawText(cell.left() + x, cell.top() + y, PlainText::OneLine(option.text));
    painter.restore();
}

} // namespace kavio
