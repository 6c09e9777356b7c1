/*
 * Checks how a SpringListBox behaves while something is dragged over it: which row it selects,
 * when a resting pointer springs a row, and in what order its signals come. The helpers send Qt
 * drag events to the list's viewport, the connected handlers append text to one shared log, and
 * the checks compare that log and the list's selection with what is expected. Time stands still
 * until a test moves it, so a spring test enters, moves, advances the clock and then calls
 * SpringTick by hand. One test gives up the fake clock and leaves the springing to the list's own
 * timer.
 */
#include "folderview/tabs/SpringListBox.h"

#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

// A list of four plain rows, shown, with a clock the test turns and the
// events it raised written down in order.
class SpringListBoxTest : public ::testing::Test {
protected:
    // The signals are connected only after the rows are in place and the list is shown, so nothing
    // raised by that setup reaches the log.
    void SetUp() override {
        list_.SetClock([this] { return now_; });
        for (const char* text : {"a", "b", "c", "d"}) list_.addTopLevelItem(new QTreeWidgetItem(QStringList{text}));
        // b1 sits under the collapsed b and takes no row until row 1 is expanded, so the rows
        // start as a, b, c, d.
        list_.topLevelItem(1)->addChild(new QTreeWidgetItem(QStringList{"b1"}));
        list_.resize(200, 300);
        list_.show();
        QObject::connect(&list_, &SpringListBox::Change, [this] { events_ << QStringLiteral("Change"); });
        QObject::connect(&list_, &SpringListBox::DragSpring, [this](const QMimeData* obj, int row) {
            events_ << QStringLiteral("DragSpring %1 %2").arg(row).arg(obj ? obj->text() : QStringLiteral("none"));
        });
        QObject::connect(&list_, &SpringListBox::DropObject, [this](const QMimeData*, int row, Qt::DropAction) {
            events_ << QStringLiteral("DropObject %1").arg(row);
        });
        QObject::connect(&list_, &SpringListBox::DragExit, [this] { events_ << QStringLiteral("DragExit"); });
        mime_.setText(QStringLiteral("dragged"));
    }

    // The point comes from the current layout, so an expansion or a resize before the call can
    // change it. A small dx moves the pointer but keeps it on the same row, which separates a new
    // rest from a new row.
    QPoint RowPoint(int row, int dx = 0) const {
        return list_.visualItemRect(list_.RowItem(row)).center() + QPoint(dx, 0);
    }
    // Two pixels above the viewport's bottom edge; this is past the last row only while the rows
    // leave that part of the viewport empty.
    QPoint BelowRows() const { return QPoint(20, list_.viewport()->height() - 2); }

    void Enter() {
        QDragEnterEvent e(RowPoint(0), Qt::CopyAction, &mime_, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list_.viewport(), &e);
    }
    void Move(QPoint at) {
        QDragMoveEvent e(at, Qt::CopyAction, &mime_, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list_.viewport(), &e);
    }
    void Leave() {
        QDragLeaveEvent e;
        QCoreApplication::sendEvent(list_.viewport(), &e);
    }
    void Drop(QPoint at) {
        QDropEvent e(at, Qt::CopyAction, &mime_, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list_.viewport(), &e);
    }
    // The clock counts in microseconds: Wait(1000) adds 1,000,000 and Wait(0.001) adds one. Moving
    // it sends nothing to the list, so a SpringTick has to follow.
    void Wait(double millis) { now_ += millis * 1000.0; }

    SpringListBox list_;
    QMimeData mime_;
    double now_ = 5e6;
    QStringList events_;
};

} // namespace

TEST_F(SpringListBoxTest, RowsAreTheShowingItemsInDisplayOrder) {
    EXPECT_EQ(list_.ListCount(), 4);
    // Expanding b makes b1 row 2 and pushes c from row 2 to 3 and d from row 3 to 4.
    list_.SetRowExpanded(1, true);
    ASSERT_EQ(list_.ListCount(), 5);
    EXPECT_EQ(list_.RowItem(2)->text(0), QStringLiteral("b1"));
    EXPECT_EQ(list_.RowItem(3)->text(0), QStringLiteral("c"));
    EXPECT_EQ(list_.RowOf(list_.topLevelItem(3)), 4);
    EXPECT_EQ(list_.RowItem(5), nullptr);
    EXPECT_EQ(list_.RowItem(-1), nullptr);
    list_.SetRowExpanded(1, false);
    // The child is still in the tree, but under a collapsed parent it has no row.
    EXPECT_EQ(list_.RowOf(list_.topLevelItem(1)->child(0)), -1);
}

TEST_F(SpringListBoxTest, RowAtYFindsShowingRowsAndAnswersNoneOutsideThem) {
    EXPECT_EQ(list_.Prv_GetRowIndexAtY(RowPoint(2).y()), 2);
    // A row's top pixel already belongs to that row.
    EXPECT_EQ(list_.Prv_GetRowIndexAtY(list_.visualItemRect(list_.RowItem(0)).top()), 0);
    EXPECT_EQ(list_.Prv_GetRowIndexAtY(-1), -1);
    EXPECT_EQ(list_.Prv_GetRowIndexAtY(BelowRows().y()), -1);
    list_.hide();
    EXPECT_EQ(list_.Prv_GetRowIndexAtY(RowPoint(2).y()), -1) << "no row shows before the list does";
}

TEST_F(SpringListBoxTest, SelectionChangesRaiseChangeOutsideADrag) {
    list_.SetListIndex(2);
    EXPECT_EQ(list_.ListIndex(), 2);
    list_.SetListIndex(-1);
    EXPECT_EQ(list_.ListIndex(), -1);
    // Row 9 is past the last row, 3, and nothing is selected at this point, so the call adds no
    // third Change.
    list_.SetListIndex(9);
    EXPECT_EQ(events_, (QStringList{"Change", "Change"}));
}

TEST_F(SpringListBoxTest, ARestSpringsOnlyAfterMoreThanTheDelayAndOnce) {
    Enter();
    Move(RowPoint(1));
    EXPECT_EQ(list_.ListIndex(), 1) << "the hovered row is selected";
    EXPECT_TRUE(list_.IsSpringPending());

    Wait(1000);
    list_.SpringTick();
    EXPECT_TRUE(events_.isEmpty()) << "exactly the delay is not enough, and hovering raises no Change";

    // One microsecond more brings the rest to 1000.001 ms, the smallest step past the default
    // delay.
    Wait(0.001);
    list_.SpringTick();
    EXPECT_EQ(events_, (QStringList{"Change", "DragSpring 1 dragged"})) << "Change comes before DragSpring";
    EXPECT_TRUE(list_.RowExpanded(1));
    EXPECT_EQ(list_.ListIndex(), 1);

    Wait(5000);
    list_.SpringTick();
    Move(RowPoint(1)); // a drag-over at the same place is the same rest
    Wait(5000);
    list_.SpringTick();
    EXPECT_EQ(events_.size(), 2) << "one rest springs once";

    // Row 1 has been expanded by its spring, so row 3 is now c, not d.
    Move(RowPoint(3, 5)); // a new rest elsewhere
    Wait(1001);
    list_.SpringTick();
    EXPECT_EQ(events_.last(), QStringLiteral("DragSpring 3 dragged"));
}

TEST_F(SpringListBoxTest, MovingBeforeTheDelayStartsANewRest) {
    Enter();
    Move(RowPoint(0));
    Wait(900);
    // Three pixels along the same row are enough to restart the wait. At the first tick 1800 ms
    // have passed since the first move but only 900 since this one; the later 200 make it 1100,
    // past the delay.
    Move(RowPoint(0, 3));
    Wait(900);
    list_.SpringTick();
    EXPECT_TRUE(events_.isEmpty());
    EXPECT_EQ(list_.ListIndex(), 0);
    Wait(200);
    list_.SpringTick();
    EXPECT_EQ(events_, (QStringList{"Change", "DragSpring 0 dragged"}));
}

TEST_F(SpringListBoxTest, DraggingBelowTheRowsSelectsNothingSilently) {
    list_.SetListIndex(2);
    // Drops the Change raised by selecting row 2, so the log shows only what the drag does.
    events_.clear();
    Enter();
    Move(BelowRows());
    EXPECT_EQ(list_.ListIndex(), -1);
    EXPECT_FALSE(list_.IsSpringPending());
    Wait(5000);
    list_.SpringTick();
    EXPECT_TRUE(events_.isEmpty());
}

TEST_F(SpringListBoxTest, LeavingRestoresTheSelectionOnlyWhenAsked) {
    for (const bool restore : {true, false}) {
        SCOPED_TRACE(restore);
        list_.ShouldRestoreOnDragExit = restore;
        list_.SetListIndex(0);
        events_.clear();
        Enter();
        Move(RowPoint(2));
        Leave();
        EXPECT_EQ(list_.ListIndex(), restore ? 0 : 2);
        // Hovering selected row 2 without a signal, but putting row 0 back does raise Change, and
        // it comes before DragExit. Without restoring, row 2 stays selected and only DragExit is
        // logged.
        const QStringList expected = restore ? QStringList{"Change", "DragExit"} : QStringList{"DragExit"};
        EXPECT_EQ(events_, expected);
        EXPECT_FALSE(list_.IsSpringPending());
    }
}

TEST_F(SpringListBoxTest, ADropReportsTheRowUnderThePointerAndKeepsItSelected) {
    list_.ShouldRestoreOnDragExit = true;
    // The clock stands still throughout, so no row springs and the log holds drops alone.
    Enter();
    Move(RowPoint(3));
    Drop(RowPoint(3));
    Enter();
    Move(BelowRows());
    Drop(BelowRows());
    EXPECT_EQ(events_, (QStringList{"DropObject 3", "DropObject -1"})) << QTest::toString(BelowRows());
    Enter();
    Move(RowPoint(2));
    Drop(RowPoint(2));
    EXPECT_EQ(list_.ListIndex(), 2) << "nothing is restored on a drop";
    EXPECT_FALSE(list_.IsSpringPending());
}

// The last row shows only in part: hovering it selects it where it is, so
// the drop at the same place goes to it, the row shown as the target, and
// not to the row a scroll would have slid under the pointer. A row that
// springs there stays in place too.
TEST_F(SpringListBoxTest, ADropOnAPartlyShownLastRowGoesToTheRowShownAsTheTarget) {
    // Ten top-level rows are far more than the viewport will show, so the list has room to scroll
    // if hovering tried to.
    for (const char* text : {"e", "f", "g", "h", "i", "j"}) list_.addTopLevelItem(new QTreeWidgetItem(QStringList{text}));
    // Gives row 3 a child, so that its spring has something to expand.
    list_.topLevelItem(3)->addChild(new QTreeWidgetItem(QStringList{"d1"}));
    const int rowHeight = list_.visualItemRect(list_.RowItem(0)).height();
    ASSERT_GT(rowHeight, 4);
    list_.resize(200, 200);
    // 200 minus the viewport's height is what the frame around it takes, so this leaves exactly
    // three and a half rows. With rows 20 pixels high the viewport is 70 high, row 3 shows from 60
    // to 69 of its 60 to 79, and the point below lies at y 65.
    list_.resize(200, 200 - list_.viewport()->height() + rowHeight * 3 + rowHeight / 2);
    QCoreApplication::processEvents();
    ASSERT_EQ(list_.viewport()->height(), rowHeight * 3 + rowHeight / 2);
    const int top = list_.verticalScrollBar()->value();
    const QPoint partly(20, rowHeight * 3 + rowHeight / 4); // on row 3, which shows in part
    ASSERT_EQ(list_.Prv_GetRowIndexAtY(partly.y()), 3);

    Enter();
    Move(partly);
    EXPECT_EQ(list_.ListIndex(), 3);
    EXPECT_EQ(list_.verticalScrollBar()->value(), top) << "the list scrolled under the pointer";
    EXPECT_EQ(list_.Prv_GetRowIndexAtY(partly.y()), 3);
    Wait(1001);
    list_.SpringTick();
    EXPECT_TRUE(list_.RowExpanded(3));
    EXPECT_EQ(list_.ListIndex(), 3);
    EXPECT_EQ(list_.verticalScrollBar()->value(), top) << "the sprung row scrolled under the pointer";
    Drop(partly);
    EXPECT_EQ(events_, (QStringList{"Change", "DragSpring 3 dragged", "DropObject 3"}));
    EXPECT_EQ(list_.ListIndex(), 3);
}

TEST_F(SpringListBoxTest, TheDragEnterHandlerCanRefuse) {
    // Returning true refuses the drag: the text has no URLs and is accepted, while the file list
    // is turned away.
    list_.SetDragEnterHandler([](const QMimeData* obj, Qt::DropAction) { return obj->hasUrls(); });
    QDragEnterEvent text(RowPoint(0), Qt::CopyAction, &mime_, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list_.viewport(), &text);
    EXPECT_TRUE(text.isAccepted());
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp"))});
    QDragEnterEvent urls(RowPoint(0), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list_.viewport(), &urls);
    EXPECT_FALSE(urls.isAccepted());
}

TEST_F(SpringListBoxTest, TheRestTimerSpringsOnItsOwn) {
    // From here now_ has no say, and the test never calls SpringTick, so the events can only come
    // from the list's own timer.
    list_.SetClock(nullptr);
    list_.SpringDelayMillSec = 20;
    Enter();
    Move(RowPoint(2));
    // The wait ends at the first logged event, so the next check also requires DragSpring to
    // follow Change before control returns here.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !events_.isEmpty(); }, 5000));
    EXPECT_EQ(events_, (QStringList{"Change", "DragSpring 2 dragged"}));
}

TEST_F(SpringListBoxTest, CellPaintingAsksTheBackgroundHandlerWithTheCellsSize) {
    QList<int> rows;
    QSize seen;
    list_.SetCellBackDropPaintHandler([&](QPainter& g, const QSize& cell, int row, int) {
        rows << row;
        seen = cell;
        // The painter's origin is the cell's own corner; otherwise the green would miss row 3,
        // which is sampled below.
        g.fillRect(QRect(QPoint(0, 0), cell), Qt::green);
        return true;
    });
    const QImage shot = list_.viewport()->grab().toImage();
    // The order in which cells are painted does not matter, but each row must be asked for exactly
    // once, and the hidden b1 not at all.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (QList<int>{0, 1, 2, 3}));
    const QRect cell = list_.visualItemRect(list_.RowItem(3));
    EXPECT_EQ(seen.height(), cell.height());
    EXPECT_EQ(shot.pixelColor(cell.right() - 1, cell.center().y()), QColor(Qt::green));
}
