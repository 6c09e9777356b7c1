// The picture view's mouse handling: zoom clicks, the press rules, drawing,
// resizing, squaring and moving the selection, size input, owner presses,
// guides and cursors.
#include "ImgViewFixture.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <vector>

namespace kavio::test {
namespace {

using imgViewMouseTestSRect = Coordinates::sRect;
using Cursor = MivoImgView::Cursor;

// Sends real mouse events to the view and checks what each press turns into, what the drag and
// release then do, and which signals and repaints result. A press picks a drag mode from the space
// bar, the modifiers, the enabled modes and the place hit; the following moves act by that mode
// until the release. The mode can still be read after the release. The tests share the fixture's
// scripted keys, so the space bar must be set before the press it is meant for. Most selections
// are shown one to one, so that view points and picture pixels differ at most by a fixed offset.
class ImgViewMouseTest : public ImgViewFixture {};

// The space bar reaches the view through the application's tracker, Ctrl and
// Shift with the click, as a user gives them.
TEST_F(ImgViewMouseTest, ZoomStepsThroughTheTracker) {
    view->SetKeyState(nullptr); // the application's tracker
    Show(400, 300, 1000, 800, 0.2);
    QTest::keyPress(view.get(), Qt::Key_Space);
    // Every zoom step below depends on this key. Without it the clicks would select, and all
    // expected values would fail for the wrong reason.
    ASSERT_TRUE(SystemKeyState()->SpaceDown());
    // Returns the zoom after a full click, so that one call is one step.
    const auto zoomIn = [this] {
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(200, 150));
        return view->ResizeScale();
    };
    const auto zoomOut = [this] {
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, QPoint(200, 150));
        return view->ResizeScale();
    };
    std::vector<double> steps;
    for (int i = 0; i < 8; ++i) steps.push_back(zoomIn());
    for (int i = 0; i < 7; ++i) steps.push_back(zoomOut());
    // Below 1 the zoom moves between multiples of 0.2, above it between multiples of 0.5. The way
    // down differs from the way up: from 1.0 the larger step applies and gives 0.5, which then
    // falls to 0.4, the next multiple of 0.2.
    const std::vector<double> expected{0.4, 0.6, 0.8, 1.0, 1.5, 2.0, 2.5, 3.0, 2.5, 2.0, 1.5, 1.0, 0.5, 0.4, 0.2};
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_DOUBLE_EQ(steps[i], expected[i]) << "step " << i;
    EXPECT_EQ(view->DragMode(), MivoImgView::kDragZoomOut);
    // The comparison also proves that a press arrived, because an empty optional is not equal to
    // false.
    EXPECT_EQ(view->lastPress, false);

    // From 0.2 a zoom-out step gives 0: no change and no ScaleChanged.
    ResetCounts();
    EXPECT_DOUBLE_EQ(zoomOut(), 0.2);
    EXPECT_EQ(scaleChanged, 0);
    // The click repaints once even though the zoom was refused.
    EXPECT_EQ(view->redraws, 1);

    const struct {
        // Zooms between the steps go to the nearest step in the direction asked, not by a fixed
        // amount: 0.25 gives 0.4 or 0.2, and 1.2 gives 1.5 or 1.0. From 0.1 the step out would be
        // 0, which is refused.
        double from, in, out;
    } rows[] = {{0.25, 0.4, 0.2}, {0.5, 0.6, 0.4}, {1.2, 1.5, 1.0}, {0.1, 0.2, 0.1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.from);
        view->SetResizeScale(r.from);
        EXPECT_DOUBLE_EQ(zoomIn(), r.in);
        view->SetResizeScale(r.from);
        EXPECT_DOUBLE_EQ(zoomOut(), r.out);
    }
    QTest::keyRelease(view.get(), Qt::Key_Space);
    EXPECT_FALSE(SystemKeyState()->SpaceDown());
    // Without the space bar a Ctrl click selects.
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(200, 150));
    EXPECT_EQ(view->DragMode(), MivoImgView::kDragSelect);
}

TEST_F(ImgViewMouseTest, ZoomClickKeepsTheCentredPointNotThePointer) {
    Show(400, 300, 1000, 800, 1.0);
    view->SetScrollX(100);
    ResetCounts();
    keys->SetKeyDown(Qt::Key_Space, true);
    Click(10, 10, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->ResizeScale(), 1.5);
    // The offset grows with the zoom, 100 * 1.5 = 150. The middle of the view shows picture column
    // 500 + 100 = 600 before and (750 + 150) / 1.5 = 600 after, while the column under the pointer
    // at (10, 10) changes.
    EXPECT_EQ(view->ScrollX(), 150);
    EXPECT_EQ(view->ScrollY(), 0);
    EXPECT_EQ(scaleChanged, 1);
    EXPECT_EQ(scrollChanged, 0);
}

// Each press rule, with the selection (100, 100, 100, 50) of a picture shown
// one to one in a view of its size.
TEST_F(ImgViewMouseTest, PressRules) {
    // In the mode column 0 draws or resizes a selection, 1 scrolls, 2 moves it, 3 and 4 zoom in
    // and out, 5 asks for a size and -1 is no mode. The answer is what the press handler returns;
    // it is false where no drag is to follow.
    struct Row {
        const char* label;
        bool space;
        Qt::KeyboardModifiers live;  // Alt is read live
        Qt::KeyboardModifiers event; // Ctrl and Shift come with the click
        bool select, scroll, zoom;
        int x, y;
        int64_t mode;
        bool answer;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // The selection's edges are at x 100 and 200 and at y 100 and 150. Its labels are (120, 75,
    // 60, 20) for the width and (35, 115, 60, 20) for the height, so the points (150, 80) and (40,
    // 125) lie inside them.
    const Row rows[] = {
        {"plain press inside, 3 points in", false, none, none, true, true, true, 150, 125, 2, true},
        {"exactly 3 points inside the left edge moves", false, none, none, true, true, true, 103, 125, 2, true},
        {"within 3 points inside an edge resizes", false, none, none, true, true, true, 102, 125, 0, true},
        {"within 3 points outside an edge resizes", false, none, none, true, true, true, 97, 125, 0, true},
        {"elsewhere starts a new selection", false, none, none, true, true, true, 300, 250, 0, true},
        {"on the width label asks for a size", false, none, none, true, true, true, 150, 80, 5, false},
        {"on the height label asks for a size", false, none, none, true, true, true, 40, 125, 5, false},
        {"space scrolls", true, none, none, true, true, true, 150, 125, 1, true},
        {"space and Ctrl zoom in", true, none, Qt::ControlModifier, true, true, true, 150, 125, 3, false},
        {"space, Ctrl and Alt zoom out", true, Qt::AltModifier, Qt::ControlModifier, true, true, true, 150, 125, 4,
         false},
        {"space, Ctrl and Shift zoom out", true, none, Qt::ControlModifier | Qt::ShiftModifier, true, true, true, 150,
         125, 4, false},
        {"space and Alt without Ctrl scroll", true, Qt::AltModifier, none, true, true, true, 150, 125, 1, true},
        {"space and Ctrl without zoom mode scroll", true, none, Qt::ControlModifier, true, true, false, 150, 125, 1,
         true},
        {"space without scroll mode does nothing", true, none, none, true, false, true, 150, 125, -1, false},
        {"scroll mode without select mode scrolls", false, none, none, false, true, true, 300, 250, 1, true},
        {"all modes off does nothing", false, none, none, false, false, false, 150, 125, -1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        Fresh();
        Show(400, 300, 400, 300);
        view->SelectRect({100, 100, 100, 50});
        view->EnableModeSelect = r.select;
        view->EnableModeScroll = r.scroll;
        view->EnableModeZoom = r.zoom;
        // Fresh hands the same key object to the new view, so keys set by the previous row have to
        // be cleared here.
        keys->Clear();
        keys->SetKeyDown(Qt::Key_Space, r.space);
        keys->SetModifiers(r.live);
        int asked = 0;
        // The handler counts into a variable of this round. The next round replaces the view
        // before it sends a press, so the reference is not used after its time.
        view->SetInputValueHandler([&asked](const QString&, int64_t) {
            ++asked;
            return int64_t(0);
        });
        Press(r.x, r.y, r.event);
        EXPECT_EQ(view->DragMode(), r.mode);
        EXPECT_EQ(view->lastPress, r.answer);
        EXPECT_EQ(asked, r.mode == 5 ? 1 : 0);
        Release(r.x, r.y, r.event);
    }
}

TEST_F(ImgViewMouseTest, ShiftDragDrawsASquare) {
    Show(400, 300, 400, 300);
    Press(100, 100);
    Drag(130, 50, Qt::ShiftModifier);
    Release(130, 50, Qt::ShiftModifier);
    // The pointer went 30 right and 50 up. The longer move gives the side, and its direction holds
    // for both axes, so the square runs from (100, 100) up and left to (50, 50).
    EXPECT_EQ(view->Selection(), (imgViewMouseTestSRect{50, 50, 50, 50}));
}

TEST_F(ImgViewMouseTest, DraggedLeftEdgeFlipsOverTheRightOne) {
    Show(400, 300, 400, 300);
    view->SelectRect({100, 100, 50, 40});
    // One point inside the left edge, which frees that edge alone. The right edge at 150 stays
    // fixed during the whole drag.
    Press(101, 120);
    EXPECT_EQ(view->DragMode(), MivoImgView::kDragSelect);
    Drag(120, 300); // the locked height ignores the pointer's y
    // The edge goes to the pointer itself and not by the distance moved, so x is 120 and the width
    // 150 - 120 = 30, though the press was one point off the edge.
    EXPECT_EQ(view->Selection(), (imgViewMouseTestSRect{120, 100, 30, 40}));
    Drag(200, 120);
    // Past the fixed edge the two change sides: the selection now runs from 150 to the pointer at
    // 200, and its width stays positive.
    EXPECT_EQ(view->Selection(), (imgViewMouseTestSRect{150, 100, 50, 40}));
    Release(200, 120);
    EXPECT_EQ(view->Selection(), (imgViewMouseTestSRect{150, 100, 50, 40}));
}

TEST_F(ImgViewMouseTest, CornerDragKeepsTheOppositeCorner) {
    Show(400, 300, 400, 300);
    view->SelectRect({100, 100, 50, 40});
    Press(99, 99); // top-left corner
    Drag(80, 90);
    // The corner at (150, 140) holds, so the size is 150 - 80 = 70 by 140 - 90 = 50.
    EXPECT_EQ(view->Selection(), (imgViewMouseTestSRect{80, 90, 70, 50}));
    Release(80, 90);
}

TEST_F(ImgViewMouseTest, MovedSelectionStaysInsideThePicture) {
    Show(100, 100, 100, 100);
    view->SelectRect({0, 0, 50, 50});
    ResetCounts();
    Press(25, 25);
    ASSERT_EQ(view->DragMode(), MivoImgView::kDragMove);
    Drag(400, 25);
    // The move of 375 is cut so that the selection ends at the picture's edge, 100 - 50 = 50; it
    // keeps its size and is not clipped.
    EXPECT_EQ(view->Selection(), (imgViewMouseTestSRect{50, 0, 50, 50}));
    Drag(-400, 60);
    // The axes are limited separately: x stops at 0 while y follows the pointer, 60 - 25 = 35.
    EXPECT_EQ(view->Selection(), (imgViewMouseTestSRect{0, 35, 50, 50}));
    Drag(40, 30);
    Release(40, 30);
    // The position is worked out from the press, 40 - 25 = 15 and 30 - 25 = 5. Adding up the
    // limited steps instead would leave the selection away from the pointer after it had hit an
    // edge.
    EXPECT_EQ(view->Selection(), (imgViewMouseTestSRect{15, 5, 50, 50}));
    // Moving a selection raises no SelChanged, neither while dragging nor on release, so a
    // listener that needs the position has to read it.
    EXPECT_EQ(selChanged, 0);
}

TEST_F(ImgViewMouseTest, TypedSizeIsClippedToThePicture) {
    // 1000 x 800 at 0.4 fills 400 x 320: the selection's view rectangle is
    // (40, 40, 80, 40), its width label (50, 15, 60, 20).
    Show(400, 320, 1000, 800, 0.4);
    view->SelectRect({100, 100, 200, 100});
    QStringList asked;
    view->SetInputValueHandler([&asked](const QString& kind, int64_t value) {
        asked << kind + QString::number(value);
        return int64_t(5000);
    });
    ResetCounts();
    Press(60, 20);
    EXPECT_EQ(view->lastPress, false);
    EXPECT_EQ(asked, QStringList{"w200"});
    // The selection starts at column 100 of 1000, so the typed 5000 is cut to 900. The handler
    // gets and returns picture pixels, not view points.
    EXPECT_EQ(view->Selection(), (imgViewMouseTestSRect{100, 100, 900, 100}));
    EXPECT_EQ(selChanged, 1);
    EXPECT_EQ(view->redraws, 1);

    // An answer of 0 keeps the size; the height label asks for "h".
    view->SetInputValueHandler([&asked](const QString& kind, int64_t value) {
        asked << kind + QString::number(value);
        return int64_t(0);
    });
    // One point inside the label is enough to hit it. The rectangle can be used again for the last
    // press, because an answer of 0 leaves the selection, and so the label, where it was.
    const imgViewMouseTestSRect h = view->SelSizeArea(false);
    Press(int(h.x + 1), int(h.y + 1));
    EXPECT_EQ(asked.last(), "h100");
    EXPECT_EQ(view->Selection(), (imgViewMouseTestSRect{100, 100, 900, 100}));
    // SelChanged is raised even though the answer left the size alone.
    EXPECT_EQ(selChanged, 2);

    // A handler that sets the selection itself (a dialog) and answers 0
    // keeps what it set.
    view->SetInputValueHandler([this](const QString&, int64_t) {
        view->SelectRect({10, 20, 30, 40});
        return int64_t(0);
    });
    Press(int(h.x + 1), int(h.y + 1));
    EXPECT_EQ(view->Selection(), (imgViewMouseTestSRect{10, 20, 30, 40}));
}

TEST_F(ImgViewMouseTest, ClickOutsideRaisesSelChangedThreeTimes) {
    Show(400, 300, 400, 300);
    view->GuideX = 4;
    ResetCounts();
    Click(300, 250);
    EXPECT_EQ(view->Selection(), imgViewMouseTestSRect{});
    EXPECT_EQ(view->GuideX, -1);
    EXPECT_EQ(view->GuideY, -1);
    // One press and one release without a drag give all three signals, so a listener cannot take
    // each SelChanged for a finished selection.
    EXPECT_EQ(selChanged, 3);
}

TEST_F(ImgViewMouseTest, ScrollDragFollowsThePointerAndClearsAnEmptySelection) {
    Show(400, 300, 1000, 800);
    keys->SetKeyDown(Qt::Key_Space, true);
    Press(200, 150);
    Drag(180, 160);
    // The picture follows the hand: 20 points to the left raise ScrollX by 20, and 10 points down
    // lower ScrollY by 10. Both changes are told in one event.
    EXPECT_EQ(view->ScrollX(), 20);
    EXPECT_EQ(view->ScrollY(), -10);
    EXPECT_EQ(scrollChanged, 1);
    Release(180, 160);
    // Nothing was selected, yet the end of the scroll clears the empty selection and tells it.
    EXPECT_EQ(selChanged, 1);
    EXPECT_EQ(view->GuideX, -1);
}

TEST_F(ImgViewMouseTest, OwnerTakesThePressAndGetsDragAndRelease) {
    Show(400, 300, 400, 300);
    view->SelectRect({100, 100, 100, 50});
    // The press lands inside the selection and would otherwise move it. When the handler answers
    // true the view picks no mode and passes the drag and release on as signals, in view points.
    view->SetMouseDownHandler([](int64_t, int64_t) { return true; });
    QSignalSpy drags(view.get(), &MivoImgView::MouseDrag);
    QSignalSpy ups(view.get(), &MivoImgView::MouseUp);
    ResetCounts();
    Press(150, 125);
    Drag(160, 130);
    Release(170, 140);
    EXPECT_EQ(view->DragMode(), MivoImgView::kDragNone);
    ASSERT_EQ(drags.count(), 1);
    EXPECT_EQ(drags[0][0].toLongLong(), 160);
    ASSERT_EQ(ups.count(), 1);
    EXPECT_EQ(ups[0][1].toLongLong(), 140);
    EXPECT_EQ(view->Selection(), (imgViewMouseTestSRect{100, 100, 100, 50}));
    EXPECT_EQ(selChanged, 0);
    EXPECT_EQ(view->redraws, 0);
}

TEST_F(ImgViewMouseTest, PressNotTakenGetsNoDragOrRelease) {
    Show(400, 300, 400, 300);
    // With the modes off and no handler set nobody takes the press, so the moves and the release
    // that follow must not reach the owner as MouseDrag or MouseUp.
    view->EnableModeSelect = view->EnableModeScroll = view->EnableModeZoom = false;
    QSignalSpy drags(view.get(), &MivoImgView::MouseDrag);
    QSignalSpy ups(view.get(), &MivoImgView::MouseUp);
    Press(10, 10);
    Drag(20, 20);
    Release(20, 20);
    EXPECT_EQ(drags.count(), 0);
    EXPECT_EQ(ups.count(), 0);
}

TEST_F(ImgViewMouseTest, GuidesFollowTheSelectionsEdges) {
    Show(400, 300, 400, 300);
    view->SelectRect({10, 10, 50, 50});
    QSignalSpy moves(view.get(), &MivoImgView::MouseMove);
    ResetCounts();
    Move(61, 30);
    // The selection's right edge is at 10 + 50 = 60, one point from the pointer. The guide takes
    // the place of the edge, not that of the pointer.
    EXPECT_EQ(view->GuideX, 60);
    EXPECT_EQ(view->GuideY, -1);
    EXPECT_EQ(view->redraws, 1);
    Move(62, 35);
    Move(59, 40);
    // Both points are within 3 of the edge at 60, so the guide stays the same and the view does
    // not repaint.
    EXPECT_EQ(view->redraws, 1);
    Move(8, 59); // left and bottom
    EXPECT_EQ(view->GuideX, 10);
    EXPECT_EQ(view->GuideY, 60);
    Move(200, 200);
    EXPECT_EQ(view->GuideX, -1);
    // The repaints are one for the guide appearing, one for the jump to the left and bottom edges,
    // and one for the guides vanishing.
    EXPECT_EQ(view->redraws, 3);
    EXPECT_EQ(moves.count(), 5);
}

TEST_F(ImgViewMouseTest, GuidesAlwaysShownFollowThePointerWithoutSelection) {
    Show(400, 300, 200, 100);
    view->SetShowGuideAlways(true);
    Move(150, 110);
    // Guides are kept in picture pixels: the 200 x 100 picture starts at (100, 100), so the point
    // (150, 110) is pixel (50, 10).
    EXPECT_EQ(view->GuideX, 50);
    EXPECT_EQ(view->GuideY, 10);
    Move(150, 110);
    EXPECT_EQ(view->redraws, 2); // every move repaints
}

TEST_F(ImgViewMouseTest, CursorsByPlaceKeysAndModes) {
    struct Row {
        const char* label;
        bool space;
        Qt::KeyboardModifiers event;
        bool select, scroll;
        int x, y;
        Cursor cursor;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // The selection covers (100, 100, 100, 50) in the view and the picture (50, 50, 300, 200). The
    // point (300, 220) is therefore on the picture but outside the selection, and (20, 20) is on
    // the background.
    const Row rows[] = {
        {"space, Ctrl: magnify larger", true, Qt::ControlModifier, true, true, 150, 125, Cursor::kMagnifyLarger},
        {"space, Ctrl, Shift: magnify smaller", true, Qt::ControlModifier | Qt::ShiftModifier, true, true, 150, 125,
         Cursor::kMagnifySmaller},
        {"space: open hand", true, none, true, true, 150, 125, Cursor::kHandOpen},
        {"scroll without select: open hand", false, none, false, true, 5, 5, Cursor::kHandOpen},
        {"no select, no scroll: none of its own", false, none, false, false, 5, 5, Cursor::kNone},
        {"top-left corner", false, none, true, true, 99, 101, Cursor::kArrowNorthwestSoutheast},
        {"bottom-left corner", false, none, true, true, 100, 150, Cursor::kArrowNortheastSouthwest},
        {"3 points inside the left edge", false, none, true, true, 103, 125, Cursor::kArrowEastWest},
        {"bottom edge", false, none, true, true, 150, 152, Cursor::kArrowNorthSouth},
        {"width label", false, none, true, true, 150, 80, Cursor::kFingerPointer},
        {"inside the selection", false, none, true, true, 150, 125, Cursor::kHandOpen},
        {"over the picture", false, none, true, true, 300, 220, Cursor::kNone},
        {"beside the picture", false, none, true, true, 20, 20, Cursor::kStandardPointer},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        Fresh();
        Show(400, 300, 300, 200); // the picture at (50, 50, 300, 200)
        view->SelectRect({50, 50, 100, 50}); // view (100, 100, 100, 50)
        view->EnableModeSelect = r.select;
        view->EnableModeScroll = r.scroll;
        keys->Clear();
        keys->SetKeyDown(Qt::Key_Space, r.space);
        view->UpdateCursor(); // start from another cursor
        Move(r.x, r.y, r.event);
        EXPECT_EQ(view->CurrentCursor(), r.cursor);
    }
}

TEST_F(ImgViewMouseTest, PressClosesTheOpenHandAndReleaseRestoresTheCursor) {
    Show(400, 300, 400, 300);
    view->SelectRect({100, 100, 100, 50});
    Move(150, 125);
    ASSERT_EQ(view->CurrentCursor(), Cursor::kHandOpen);
    EXPECT_EQ(view->cursor().shape(), Qt::OpenHandCursor);
    Press(150, 125);
    EXPECT_EQ(view->CurrentCursor(), Cursor::kHandClosed);
    EXPECT_EQ(view->cursor().shape(), Qt::ClosedHandCursor);
    Drag(250, 200);
    // Released where the moved selection, stopped at the picture's edge at
    // (300, 0), has its right edge.
    Release(399, 10);
    // From the press the pointer went 249 right and 115 up, which would put the corner at (349,
    // -15). The limits are 400 - 100 = 300 and 0.
    EXPECT_EQ(view->Selection(), (imgViewMouseTestSRect{300, 0, 100, 50}));
    // The cursor is chosen again from the selection's final place: its right edge is at 400, one
    // point from the pointer, while the top edge is 10 points away.
    EXPECT_EQ(view->CurrentCursor(), Cursor::kArrowEastWest);

    // Outside an event the pointer is read from the mouse.
    const QPoint global = view->mapToGlobal(QPoint(350, 25));
    // The scripted mouse holds screen coordinates, so the point is mapped first. It is the middle
    // of the moved selection.
    mouse->SetPosition({global.x(), global.y()});
    view->UpdateCursor();
    EXPECT_EQ(view->CurrentCursor(), Cursor::kHandOpen);
}

// The two tests for an edge differ by one point on the inner side. The cursor counts 3 points
// inside as the edge, the press counts only 2, so at x = 103 the resize cursor shows and the press
// still moves the selection.
TEST_F(ImgViewMouseTest, ThreePointsInsideTheLeftEdgeShowsResizeButPressMoves) {
    Show(400, 300, 400, 300);
    view->SelectRect({100, 100, 100, 50});
    Move(103, 125);
    EXPECT_EQ(view->CurrentCursor(), Cursor::kArrowEastWest);
    EXPECT_EQ(view->cursor().shape(), Qt::SizeHorCursor);
    Press(103, 125);
    EXPECT_EQ(view->DragMode(), MivoImgView::kDragMove);
    Release(103, 125);
}

TEST_F(ImgViewMouseTest, WithoutPictureSelectionEndsEmptyAndZoomStillSteps) {
    Show(400, 300, 0, 0);
    Press(10, 10);
    Drag(100, 100);
    Release(100, 100);
    // With no picture there are no pixels to select, so the drag leaves nothing behind once the
    // button is released.
    EXPECT_EQ(view->Selection(), imgViewMouseTestSRect{});
    keys->SetKeyDown(Qt::Key_Space, true);
    Click(10, 10, Qt::ControlModifier);
    // The zoom belongs to the view and not to the picture, so it steps from 1.0 to 1.5 all the
    // same.
    EXPECT_DOUBLE_EQ(view->ResizeScale(), 1.5);
}

} // namespace
} // namespace kavio::test
