// The rectangle bench: what its canvas shows (the parts of r1 outside r2,
// filled and framed, under the frames of r1 and r2), which rectangle a press
// grabs and how a drag moves it, and the sliders that size them.
#include "devtools/testbench/WinDebugSandBox_Rect.h"

#include "PictureBenchFixture.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QSlider>
#include <gtest/gtest.h>
#include <vector>

namespace kavio {
namespace {

using Coordinates::sRect;

const QRgb kRectTestWhite = qRgb(0xFF, 0xFF, 0xFF);
const QRgb kRectTestFill = qRgb(0xFF, 0xDD, 0x99);
const QRgb kRectTestPartFrame = qRgb(0xFF, 0x66, 0x33);
const QRgb kRectTestBlue = qRgb(0x00, 0x00, 0xFF);
const QRgb kRectTestGreen = qRgb(0x00, 0xFF, 0x00);

bool OnFrame(const sRect& r, int x, int y) {
    const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
    return inside && (x == r.x || x == r.x + r.w - 1 || y == r.y || y == r.y + r.h - 1);
}

// What every pixel of the canvas must be for these rectangles and parts.
QRgb ExpectedRectPixel(const sRect& r1, const sRect& r2, const std::vector<sRect>& parts, int x, int y) {
    if (OnFrame(r2, x, y)) return kRectTestGreen;
    if (OnFrame(r1, x, y)) return kRectTestBlue;
    for (const sRect& p : parts) {
        if (OnFrame(p, x, y)) return kRectTestPartFrame;
        if (x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h) return kRectTestFill;
    }
    return kRectTestWhite;
}

// Compares the whole grab; reports the first few pixels that differ.
void ExpectRectScene(const QImage& grab, const sRect& r1, const sRect& r2, const std::vector<sRect>& parts) {
    ASSERT_EQ(grab.size(), QSize(594, 335));
    int wrong = 0;
    for (int y = 0; y < grab.height(); ++y) {
        for (int x = 0; x < grab.width(); ++x) {
            const QRgb want = ExpectedRectPixel(r1, r2, parts, x, y);
            const QRgb got = grab.pixel(x, y) | 0xFF000000u;
            if (got != want && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " instead of " << want;
        }
    }
    EXPECT_EQ(wrong, 0);
}

void SendRectMouse(QWidget* canvas, QEvent::Type type, int x, int y) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(x, y), canvas->mapToGlobal(QPointF(x, y)), button, held, Qt::NoModifier);
    QApplication::sendEvent(canvas, &event);
}

// Press at one point, drag to a second, release.
void DragRect(QWidget* canvas, QPoint from, QPoint to) {
    SendRectMouse(canvas, QEvent::MouseButtonPress, from.x(), from.y());
    SendRectMouse(canvas, QEvent::MouseMove, (from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
    SendRectMouse(canvas, QEvent::MouseMove, to.x(), to.y());
    SendRectMouse(canvas, QEvent::MouseButtonRelease, to.x(), to.y());
}

class RectBenchTest : public ::testing::Test {
protected:
    void TearDown() override { delete WinDebugSandBox_Rect::Instance(); }
    // A bench at its opening state.
    WinDebugSandBox_Rect* Fresh() {
        delete WinDebugSandBox_Rect::Instance();
        WinDebugSandBox_Rect* bench = WinDebugSandBox_Rect::Shared();
        bench->show();
        return bench;
    }
};

TEST_F(RectBenchTest, OpensWithFourPartsAroundR2) {
    WinDebugSandBox_Rect* bench = Fresh();
    EXPECT_EQ(bench->windowTitle(), QStringLiteral("Debuging"));
    EXPECT_EQ(bench->size(), QSize(644, 497));
    EXPECT_EQ(bench->r1, (sRect{100, 50, 100, 100}));
    EXPECT_EQ(bench->r2, (sRect{120, 80, 50, 50}));
    EXPECT_EQ(bench->SlR1W()->value(), 100);
    EXPECT_EQ(bench->SlR2H()->value(), 50);
    ExpectRectScene(test::GrabOf(bench->Canvas1()), bench->r1, bench->r2,
                    {{100, 80, 20, 70}, {100, 50, 70, 30}, {170, 50, 30, 80}, {120, 130, 80, 20}});
}

TEST_F(RectBenchTest, APressGrabsR2BeforeR1AndADragMovesWhatItGrabbed) {
    struct Case {
        const char* label;
        QPoint press;
        const char* target;
        sRect r1, r2; // after dragging by (+15, +7)
    };
    const sRect r1{100, 50, 100, 100}, r2{120, 80, 50, 50};
    const Case cases[] = {
        {"where the two overlap: r2", {130, 90}, "r2", r1, {135, 87, 50, 50}},
        {"inside r1 alone: r1", {105, 55}, "r1", {115, 57, 100, 100}, r2},
        {"on empty canvas: nothing", {20, 20}, "", r1, r2},
        {"on r1's right edge, x = r.x + r.w: r1", {200, 60}, "r1", {115, 57, 100, 100}, r2},
        {"on r1's bottom edge, y = r.y + r.h: r1", {105, 150}, "r1", {115, 57, 100, 100}, r2},
        {"one past the right edge: nothing", {201, 60}, "", r1, r2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WinDebugSandBox_Rect* bench = Fresh();
        DragRect(bench->Canvas1(), c.press, c.press + QPoint(15, 7));
        EXPECT_EQ(bench->DragTargetRect, QString::fromLatin1(c.target));
        EXPECT_EQ(bench->r1, c.r1);
        EXPECT_EQ(bench->r2, c.r2);
    }
}

TEST_F(RectBenchTest, R2DraggedClearOfR1LeavesAllOfR1Filled) {
    WinDebugSandBox_Rect* bench = Fresh();
    // r2 to (300, 200): clear of r1 on both axes.
    DragRect(bench->Canvas1(), {130, 90}, {310, 210});
    ASSERT_EQ(bench->r2, (sRect{300, 200, 50, 50}));
    // The strip left of r2 takes all of r1; the others are empty.
    ExpectRectScene(test::GrabOf(bench->Canvas1()), bench->r1, bench->r2, {{100, 50, 100, 100}});

    // Beside r1, their heights overlapping: the band above r2's top and the
    // band from there down.
    DragRect(bench->Canvas1(), {310, 210}, {260, 100});
    ASSERT_EQ(bench->r2, (sRect{250, 90, 50, 50}));
    ExpectRectScene(test::GrabOf(bench->Canvas1()), bench->r1, bench->r2, {{100, 90, 100, 60}, {100, 50, 100, 40}});
}

TEST_F(RectBenchTest, SlidersSizeARectangleAndKeepItsCorner) {
    WinDebugSandBox_Rect* bench = Fresh();
    bench->SlR1W()->setValue(30);
    bench->SlR1H()->setValue(200);
    bench->SlR2W()->setValue(1);
    bench->SlR2H()->setValue(120);
    EXPECT_EQ(bench->r1, (sRect{100, 50, 30, 200}));
    EXPECT_EQ(bench->r2, (sRect{120, 80, 1, 120}));
    // The sliders never make an empty rectangle.
    bench->SlR1W()->setValue(0);
    EXPECT_EQ(bench->r1.w, 1);
}

TEST_F(RectBenchTest, ALargeR2OverTheSmallestR1LeavesOnlyTheTwoFrames) {
    WinDebugSandBox_Rect* bench = Fresh();
    bench->SlR1W()->setValue(1);
    bench->SlR1H()->setValue(1);
    bench->SlR2W()->setValue(200);
    bench->SlR2H()->setValue(200);
    // r2 (120, 80) dragged up and left to cover r1's one pixel at (100, 50).
    DragRect(bench->Canvas1(), {130, 90}, {100, 50});
    ASSERT_EQ(bench->r2, (sRect{90, 40, 200, 200}));
    ExpectRectScene(test::GrabOf(bench->Canvas1()), bench->r1, bench->r2, {});
}

TEST_F(RectBenchTest, ClosingEndsTheBenchAndTheNextStartsAfresh) {
    WinDebugSandBox_Rect* bench = Fresh();
    bench->SlR1W()->setValue(10);
    EXPECT_EQ(WinDebugSandBox_Rect::Shared(), bench);
    bench->close();
    EXPECT_EQ(WinDebugSandBox_Rect::Instance(), nullptr);
    WinDebugSandBox_Rect* next = WinDebugSandBox_Rect::Shared();
    EXPECT_EQ(next->r1, (sRect{100, 50, 100, 100}));
    EXPECT_EQ(next->SlR1W()->value(), 100);
}

} // namespace
} // namespace kavio
