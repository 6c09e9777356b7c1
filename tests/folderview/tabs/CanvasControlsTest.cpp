// The draggable canvas (threshold, bounds, locked axes, moving its window,
// no MouseDrag while pushing against a bound) and the colour well (when the
// picker opens, what a cancel leaves, the disabled look).
#include "folderview/tabs/ColorWell.h"
#include "folderview/tabs/DragableCanvas.h"
#include "support/QtPrinters.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>
#include <vector>

namespace kavio::test {
namespace {

// Mouse events in the control's own points, as the window system sends them
// to the pressed control.
void Send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
    // The global point is worked out from where the widget is now, so the same local point gives
    // another global one after the canvas has moved.
    QMouseEvent event(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
void Press(QWidget* w, QPoint p) { Send(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
// Qt's convention for a move: no button caused the event, but the left one is in the held set. A
// release is the reverse, caused by the left button with none held any more.
void Move(QWidget* w, QPoint p) { Send(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
void Release(QWidget* w, QPoint p) { Send(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }

// A 600 x 400 parent with a 10 x 10 canvas at (100, 100) whose owner takes
// every press; the MouseDrag and MouseUp events written down.
class DragableCanvasTest : public ::testing::Test {
public:
    // The canvas is a child of parent, which deletes it. The handler's true is the owner's
    // consent, without which a press starts no drag.
    void SetUp() override {
        parent.resize(600, 400);
        canvas = new DragableCanvas(&parent);
        canvas->setGeometry(100, 100, 10, 10);
        canvas->SetMouseDownHandler([](int, int) { return true; });
        QObject::connect(canvas, &DragableCanvas::MouseDrag, [this](int x, int y) { drags.push_back({x, y}); });
        QObject::connect(canvas, &DragableCanvas::MouseUp, [this](int x, int y) { ups.push_back({x, y}); });
    }

    // Presses at (5, 5) and drags the pointer by (dx, dy) from where the
    // press was: in the control's points, which move with it.
    void DragBy(int dx, int dy) {
        // The button stays down afterwards, so a caller can go on with Move or has to call Release
        // itself.
        const QPoint start = canvas->pos();
        Press(canvas, {5, 5});
        Move(canvas, QPoint(5 + dx, 5 + dy) - (canvas->pos() - start));
    }

    QWidget parent;
    DragableCanvas* canvas = nullptr;
    std::vector<QPoint> drags, ups;
};

TEST_F(DragableCanvasTest, TwoPointsDoNotMoveItThreeDo) {
    Press(canvas, {5, 5});
    // Both points lie two pixels from the press on each axis, one on either side, so the threshold
    // is tested in both directions.
    Move(canvas, {7, 7});
    Move(canvas, {3, 3});
    EXPECT_EQ(canvas->pos(), QPoint(100, 100));
    EXPECT_FALSE(canvas->IsDragStarted);
    EXPECT_TRUE(drags.empty());
    // Three pixels to the right of the press start the drag, and the canvas moves by the whole
    // distance, 100 + (8 - 5) = 103. MouseDrag reports the pointer as it came in, before the
    // canvas moved under it.
    Move(canvas, {8, 5});
    EXPECT_TRUE(canvas->IsDragStarted);
    EXPECT_EQ(canvas->pos(), QPoint(103, 100));
    EXPECT_EQ(drags, (std::vector<QPoint>{{8, 5}}));
    // Started: every further move counts, however small.
    Move(canvas, {6, 5});
    // The canvas now stands at 103, so a pointer at 6 is one pixel right of the grabbed point 5
    // and moves it to 104.
    EXPECT_EQ(canvas->pos(), QPoint(104, 100));
    Release(canvas, {6, 5});
    EXPECT_EQ(ups, (std::vector<QPoint>{{6, 5}}));
    EXPECT_TRUE(canvas->IsDragStarted); // kept until the next press
    Press(canvas, {5, 5});
    EXPECT_FALSE(canvas->IsDragStarted);
}

TEST_F(DragableCanvasTest, BoundsAndLockedAxes) {
    struct Case {
        const char* label;
        bool lockX, lockY;
        int minX, maxX, minY, maxY;
        QPoint by;
        QPoint want;
    };
    // Each drag starts at (100, 100). In the first case x is locked and y would be 20, which the
    // minimum raises to 100; in the fifth x would be 550 and is held at 400. In the last x would
    // be 110, and the expected 200 requires the minimum to have the last word over the maximum.
    const std::vector<Case> cases = {
        {"side-bar separator: vertical only, not above 100", true, false, 0, 32000, 100, 300, {40, -80}, {100, 100}},
        {"side-bar separator: not below the parent height - 100", true, false, 0, 32000, 100, 300, {40, 500}, {100, 300}},
        {"side-bar separator: free between", true, false, 0, 32000, 100, 300, {40, 50}, {100, 150}},
        {"separator beside the side bar: horizontal only, 0 at least", false, true, 0, 400, 0, 32000, {-300, 30}, {0, 100}},
        {"separator beside the side bar: 400 at most", false, true, 0, 400, 0, 32000, {450, 30}, {400, 100}},
        {"a minimum above its maximum wins", false, false, 200, 150, 0, 32000, {10, 0}, {200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The case before left the canvas elsewhere, and the expected positions count from (100,
        // 100).
        canvas->move(100, 100);
        canvas->IsLockX = c.lockX;
        canvas->IsLockY = c.lockY;
        canvas->DragMinX = c.minX;
        canvas->DragMaxX = c.maxX;
        canvas->DragMinY = c.minY;
        canvas->DragMaxY = c.maxY;
        DragBy(c.by.x(), c.by.y());
        EXPECT_EQ(canvas->pos(), c.want);
        Release(canvas, {5, 5});
    }
}

TEST_F(DragableCanvasTest, PushingAgainstABoundRaisesNoMouseDrag) {
    canvas->IsLockX = true;
    // The minimum equals the starting position, so any upward drag is swallowed whole.
    canvas->DragMinY = 100;
    DragBy(0, -50);
    EXPECT_EQ(canvas->pos(), QPoint(100, 100));
    // The pointer goes further up while the canvas is still held at the bound, so there is still
    // no change of position to report.
    Move(canvas, {5, -80});
    EXPECT_TRUE(drags.empty());
    // Back in range the canvas follows the pointer again.
    Move(canvas, {5, 25});
    EXPECT_EQ(canvas->pos(), QPoint(100, 120));
    EXPECT_EQ(drags.size(), 1u);
    // A locked axis alone does not count as a move.
    Move(canvas, {45, 5});
    EXPECT_EQ(canvas->pos(), QPoint(100, 120));
    EXPECT_EQ(drags.size(), 1u);
}

TEST_F(DragableCanvasTest, WithShouldMoveWindowTheWindowMovesWithinTheDefaultBounds) {
    parent.move(50, 60);
    canvas->ShouldMoveWindow = true;
    Press(canvas, {5, 5});
    // The pointer is (20, 30) from the press, which takes the window from (50, 60) to (70, 90).
    // The canvas keeps its place inside the window.
    Move(canvas, {25, 35});
    EXPECT_EQ(parent.pos(), QPoint(70, 90));
    EXPECT_EQ(canvas->pos(), QPoint(100, 100));
    // Both moves overshoot far: 70 - 505 is stopped at 0, and then 0 + 39995 is stopped at 32000.
    Move(canvas, {-500, -500});
    EXPECT_EQ(parent.pos(), QPoint(0, 0));
    Move(canvas, {40000, 40000});
    EXPECT_EQ(parent.pos(), QPoint(32000, 32000));
}

TEST_F(DragableCanvasTest, WithoutTheOwnersYesItNeverMoves) {
    canvas->SetMouseDownHandler(nullptr);
    DragBy(50, 50);
    EXPECT_EQ(canvas->pos(), QPoint(100, 100));
    Release(canvas, {55, 55});
    // MouseUp depends on the accepted press as well, so a refused press leaves the release silent
    // too.
    EXPECT_TRUE(ups.empty());
    EXPECT_TRUE(drags.empty());
}

// ---- ColorWell

class ColorWellTest : public ::testing::Test {
public:
    void SetUp() override {
        well.resize(40, 20);
        well.SelColor = QColor(10, 20, 30);
        well.MsgAtSelectColor = QStringLiteral("Background");
        // The scripted picker notes the colour it is handed and writes its answer through the
        // reference only when it confirms; a cancel returns false with the colour untouched.
        well.SetPicker([this](QColor& c, const QString& prompt, QWidget*) {
            asked.push_back(c);
            prompts << prompt;
            if (!confirm) return false;
            c = answer;
            return true;
        });
        QObject::connect(&well, &ColorWell::Change, [this] { ++changes; });
    }

    ColorWell well;
    // False makes the picker act as if the user had cancelled.
    bool confirm = true;
    QColor answer{200, 100, 50};
    // One entry per opening, so its size tells how often the picker was shown.
    std::vector<QColor> asked;
    QStringList prompts;
    int changes = 0;
};

TEST_F(ColorWellTest, OpensOnReleaseInsideOrOnItsEdgeNotAfterLeaving) {
    Press(&well, {5, 5});
    Release(&well, {5, 5});
    ASSERT_EQ(asked.size(), 1u);
    // The picker is handed the colour the well had before the answer replaced it.
    EXPECT_EQ(asked[0], QColor(10, 20, 30));
    EXPECT_EQ(prompts, QStringList{"Background"});
    EXPECT_EQ(well.SelColor, answer);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(well.IsInRect);

    Press(&well, {5, 5});
    // The well is 40 wide, so x = 41 lies just past the edge that still counts as inside.
    Move(&well, {41, 10});
    EXPECT_FALSE(well.IsInRect);
    Release(&well, {41, 10});
    EXPECT_EQ(asked.size(), 1u);

    // Out and back, released exactly on the right and bottom edges.
    Press(&well, {5, 5});
    Move(&well, {-1, 5});
    // The point (40, 20) equals the width and height, one past the last pixel (39, 19), and the
    // well still takes it as inside.
    Move(&well, {40, 20});
    EXPECT_TRUE(well.IsInRect);
    Release(&well, {40, 20});
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(changes, 2);
}

TEST_F(ColorWellTest, ACancelKeepsTheColourAndStillRaisesChange) {
    confirm = false;
    Press(&well, {5, 5});
    Release(&well, {5, 5});
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(well.SelColor, QColor(10, 20, 30));
    // Change is raised once the picker is done, whatever its answer, so a listener cannot take it
    // as proof that SelColor differs.
    EXPECT_EQ(changes, 1);
}

TEST_F(ColorWellTest, PaintsAFrameAndTheColourGreyFrameAndNoClicksWhenDisabled) {
    QImage image = well.grab().toImage();
    // The opposite corners (0, 0) and (39, 19) belong to the frame; two pixels further in, the
    // colour must already show.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(39, 19), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(10, 20, 30));
    EXPECT_EQ(image.pixelColor(37, 17), QColor(10, 20, 30));

    well.setEnabled(false);
    image = well.grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(128, 128, 128));
    EXPECT_EQ(image.pixelColor(20, 19), QColor(128, 128, 128));
    EXPECT_EQ(image.pixelColor(20, 10), QColor(10, 20, 30));
    // The events are sent straight to the well, so it is its disabled state that has to stop them.
    Press(&well, {5, 5});
    Release(&well, {5, 5});
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(changes, 0);
}

} // namespace
} // namespace kavio::test
