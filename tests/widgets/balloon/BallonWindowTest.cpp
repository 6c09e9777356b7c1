#include "widgets/balloon/BallonWindow.h"

#include "support/TestSupport.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace kavio;
using Coordinates::sPoint;
using Coordinates::sRect;

namespace {

// A 1000 x 775 screen area below a 25-point menu bar.
const sRect kBallonWindowTestScreen{0, 25, 1000, 775};

struct FakeClock {
    double now = 1e9; // microseconds
    ClockFn Fn() {
        return [this] { return now; };
    }
    void Advance(double seconds) { now += seconds * 1e6; }
};

class Balloon : public BallonWindow {
public:
    explicit Balloon(ClockFn clock = SystemClock(), sRect screen = kBallonWindowTestScreen)
        : BallonWindow(nullptr, std::move(clock), [this, screen](const sRect& target) {
              lastTarget = target;
              return screen;
          }) {
        resize(200, 100);
    }
    sRect lastTarget;
    int paints = 0;

protected:
    void Paint(QPainter& g, const QRegion&) override {
        ++paints;
        // The content goes on top of the balloon.
        g.fillRect(QRect(width() / 2, height() / 2, 2, 2), Qt::blue);
    }
};

QImage BallonWindowTestShot(QWidget& w) {
    return w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(BallonWindow, ContentRectLeavesTheArrowStrip) {
    Balloon b;
    const struct {
        int direction;
        sRect content;
    } cases[] = {
        {0, {0, 12, 200, 88}},
        {1, {0, 0, 188, 100}},
        {2, {0, 0, 200, 88}},
        {3, {12, 0, 188, 100}},
        {7, {12, 0, 188, 100}}, // drawn as 3
    };
    for (const auto& c : cases) {
        b.SetDirection(c.direction);
        EXPECT_EQ(b.GetContentRect(), c.content) << "direction " << c.direction;
    }
}

// Targets near each screen edge: the side that shows most of the balloon
// wins; among equals the current side, then the opposite one.
TEST(BallonWindow, AutoSidePlacesBesideTheTargetOnItsMostVisibleSide) {
    const struct {
        const char* what;
        sRect target;
        int start;
        int direction;
        QPoint topLeft;
        sPoint anchor;
    } cases[] = {
        {"room everywhere keeps the right side", {400, 300, 100, 40}, 3, 3, {500, 270}, {500, 320}},
        {"near the right edge goes left", {900, 300, 80, 40}, 3, 1, {700, 270}, {900, 320}},
        {"near the left edge goes right", {10, 300, 50, 40}, 1, 3, {60, 270}, {60, 320}},
        {"near the bottom edge goes above", {400, 760, 100, 30}, 0, 2, {350, 660}, {450, 760}},
        {"near the top edge goes below", {400, 30, 100, 20}, 2, 0, {350, 50}, {450, 50}},
        // Sides 1 and 2 show the whole balloon, 0 and 3 only a strip: from
        // 0 the opposite side 2 comes before the perpendicular 1.
        {"bottom-right corner from 0 prefers 2", {880, 760, 100, 30}, 0, 2, {800, 660}, {930, 760}},
        {"bottom-right corner from 3 prefers 1", {880, 760, 100, 30}, 3, 1, {680, 700}, {880, 775}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Balloon b;
        b.SetDirection(c.start);
        b.SetPoint(c.target, true);
        EXPECT_EQ(b.lastTarget, c.target);
        EXPECT_EQ(b.Direction(), c.direction);
        EXPECT_EQ(b.pos(), c.topLeft);
        EXPECT_EQ(b.PDirection(), c.anchor);
    }
}

TEST(BallonWindow, FixedSideHoldsOnlyTheEdgeCoordinateOnScreen) {
    Balloon b;
    // Below a target at the bottom: off the screen, but held horizontally.
    b.SetDirection(0);
    b.SetPoint(sRect{950, 790, 40, 20}, false);
    EXPECT_EQ(b.Direction(), 0);
    EXPECT_EQ(b.pos(), QPoint(800, 810));

    // A point target: all anchors coincide.
    b.SetDirection(1);
    b.SetPoint(300, 400, false);
    EXPECT_EQ(b.pos(), QPoint(100, 350));
    EXPECT_EQ(b.PDirection(), (sPoint{300, 400}));

    // Taller than the screen area: aligned with its top.
    Balloon tall(SystemClock(), sRect{0, 25, 1000, 60});
    tall.SetPoint(sRect{100, 50, 10, 10}, false);
    EXPECT_EQ(tall.pos(), QPoint(110, 25));

    // Unknown sides: the call is ignored.
    Balloon odd;
    odd.move(5, 6);
    odd.SetDirection(9);
    odd.SetPoint(sRect{400, 300, 10, 10}, true);
    EXPECT_EQ(odd.pos(), QPoint(5, 6));
    EXPECT_EQ(odd.Direction(), 9);
    EXPECT_FALSE(odd.IsAutoHidePending());
}

TEST(BallonWindow, PaintsAnOpaqueBodyAndAnArrowAtTheAnchor) {
    Balloon b;
    b.SetBackColor(QColor(200, 0, 0, 60)); // transparency is dropped
    b.show();
    ASSERT_TRUE(b.IsTranslucent());

    // Before any SetPoint: the arrow sits in the middle of the left edge.
    QImage shot = BallonWindowTestShot(b);
    EXPECT_EQ(shot.pixel(100, 30), qRgba(200, 0, 0, 255));
    EXPECT_EQ(shot.pixel(8, 50), qRgba(200, 0, 0, 255));   // inside the arrow
    EXPECT_EQ(qAlpha(shot.pixel(6, 20)), 0);                // strip beside it
    EXPECT_LT(qAlpha(shot.pixel(12, 0)), 128);              // rounded corner
    EXPECT_EQ(shot.pixel(100, 50), qRgb(0, 0, 255));        // the subclass's content
    EXPECT_GE(b.paints, 1);

    // Below a target near the screen's left edge: the body is clamped to
    // the screen, the base stays 16 from the body's end and the arrow slants
    // to the anchor.
    b.SetDirection(0);
    b.SetPoint(sRect{0, 300, 6, 20}, false);
    EXPECT_EQ(b.pos(), QPoint(0, 320));
    EXPECT_EQ(b.PDirection(), (sPoint{3, 320}));
    shot = BallonWindowTestShot(b);
    EXPECT_EQ(shot.pixel(16, 10), qRgba(200, 0, 0, 255));  // base centre
    EXPECT_EQ(qAlpha(shot.pixel(5, 3)), 255);               // near the slanted tip
    EXPECT_EQ(qAlpha(shot.pixel(22, 3)), 0);                // right of the arrow
    EXPECT_EQ(qAlpha(shot.pixel(150, 6)), 0);               // arrow strip
    EXPECT_EQ(shot.pixel(150, 40), qRgba(200, 0, 0, 255));  // body
}

TEST(BallonWindow, HidesAfterTheDelaySinceTheLastPlacement) {
    FakeClock clock;
    Balloon b(clock.Fn());
    b.SetPoint(sRect{400, 300, 100, 40}, true);
    b.Show();
    ASSERT_TRUE(b.isVisible());
    EXPECT_TRUE(b.IsAutoHidePending());

    clock.Advance(3.0);
    b.SetPoint(sRect{410, 300, 100, 40}, true); // restarts the countdown
    clock.Advance(4.9);
    QTest::qWait(500);
    EXPECT_TRUE(b.isVisible());
    clock.Advance(0.2);
    EXPECT_TRUE(test::WaitUntil([&] { return !b.isVisible(); }, 3000));
    EXPECT_FALSE(b.IsAutoHidePending());

    // Hidden, not closed: Show brings it back where it was.
    const QPoint at = b.pos();
    b.Show();
    EXPECT_TRUE(b.isVisible());
    EXPECT_EQ(b.pos(), at);
}

TEST(BallonWindow, ZeroDelayNeverHidesAndCancelsAPendingHide) {
    FakeClock clock;
    Balloon b(clock.Fn());
    b.SetPoint(sRect{400, 300, 100, 40}, true);
    b.Show();
    EXPECT_TRUE(b.IsAutoHidePending());
    b.SetAutoHideSeconds(0);
    b.SetPoint(sRect{400, 300, 100, 40}, true);
    EXPECT_FALSE(b.IsAutoHidePending());
    clock.Advance(60);
    QTest::qWait(400);
    EXPECT_TRUE(b.isVisible());
}

TEST(BallonWindow, ClosedBalloonStaysClosed) {
    FakeClock clock;
    Balloon b(clock.Fn());
    b.SetPoint(sRect{400, 300, 100, 40}, true);
    b.Show();
    b.close();
    EXPECT_TRUE(b.IsClosed());
    EXPECT_FALSE(b.IsAutoHidePending());
    EXPECT_NO_THROW(b.Show());
    EXPECT_FALSE(b.isVisible());
    EXPECT_NO_THROW(b.ExecHide());
}

TEST(BallonWindow, DefaultScreenAreaIsTheAvailableAreaOfTheTargetsScreen) {
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    const QRect a = primary->availableGeometry();
    EXPECT_EQ(BallonWindow::DefaultScreenArea(sRect{a.x() + 10, a.y() + 10, 20, 20}),
              (sRect{a.x(), a.y(), a.width(), a.height()}));
    // Off every screen: the primary one.
    EXPECT_EQ(BallonWindow::DefaultScreenArea(sRect{-100000, -100000, 1, 1}),
              (sRect{a.x(), a.y(), a.width(), a.height()}));
}
