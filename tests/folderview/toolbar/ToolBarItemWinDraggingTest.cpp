// The drag window over a real bar, ticked by hand: where it is, its alphas,
// the reports each tick sends, the edges of the bar, the fade at the end and
// a bar gone mid-drag. The bar is at (120, 210) on the screen, 400 x 52.
#include "ToolBarViewFixture.h"

#include "support/DevLogCapture.h"

#include <cmath>

using namespace kavio;
using namespace kavio::test;

namespace {

// Drives the drag window by hand, with a scripted mouse and a fake clock. StartDrag presses and
// pulls on the bar, which opens the window, and stops the window's timer; from then on a Tick adds
// 100 ms to the clock, places the pointer and runs the timer action itself. What a tick did is
// read from the report log, the recorded alphas, and the order and visibility of the store's
// items. Up changes only the scripted mouse and sends no event to the bar, so a release takes
// effect at the tick after it.
class ToolBarItemWinDraggingTest : public ToolBarViewFixture {
protected:
    // Starts a drag of B pressed at bar x 100 (38 px into it), the reports so far cleared.
    QPointer<ToolBarItemWinDragging> DragB() {
        ToolBarItemWinDragging* drag = StartDrag(100);
        reports->clear();
        alphas.clear();
        return drag;
    }
    void Up() { mouse->SetButtonDown(false); }
    void Save(QWidget* w, const char* name) const {
        if (qEnvironmentVariableIsSet("KAVIO_SHOTS")) w->grab().save(qEnvironmentVariable("KAVIO_SHOTS") + '/' + name);
    }
};

} // namespace

TEST_F(ToolBarItemWinDraggingTest, TheWindowCarriesTheItemAtItsGrabOffsetAndStartsAt80Percent) {
    alphas.clear();
    ToolBarItemWinDragging* drag = StartDrag(100);
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->PFirst(), QPoint(38, 20)) << "100 - 10 (margin) - 52 (B's left)";
    EXPECT_EQ(drag->TargetView(), bar);
    EXPECT_EQ(drag->Item(), db->Items[1]);
    // The pointer was at bar x 110 when the drag started.
    EXPECT_EQ(drag->geometry(), QRect(kBarX + 110 - 38, kBarY + 20 - 20, 48, 52));
    EXPECT_TRUE(drag->isVisible());
    EXPECT_EQ(drag->windowTitle(), QStringLiteral("ToolBar"));
    EXPECT_EQ(alphas, std::vector<double>{0.8});
    // Equals the 100,000 µs that Tick adds to the clock, so a tick run by hand is as long as a
    // timed one.
    EXPECT_EQ(drag->TimerMCnt().interval(), 100);
    EXPECT_FALSE(drag->IsItemOnViewLastTime());
    Save(drag, "drag-window.png");

    // The offset holds wherever the pointer goes, also off the bar.
    Tick(drag, 700, 600);
    EXPECT_EQ(drag->pos(), QPoint(700 - 38, 600 - 20));
    Tick(drag, 10, 5);
    // 10 - 38 and 5 - 20 give (-28, -15): the position is not clamped to the screen.
    EXPECT_EQ(drag->pos(), QPoint(10 - 38, 5 - 20));
}

TEST_F(ToolBarItemWinDraggingTest, AReleaseBeforeTheFirstTickEndsTheDragWithoutAnEnter) {
    struct Case {
        const char* label;
        QPoint at; // screen
        QString report;
        QStringList labels;
    };
    const Case cases[] = {
        {"over the bar", {kBarX + 200, kBarY + 20}, QStringLiteral("DropIn B 200,20"), {"A", "B", "C"}},
        {"off the bar", {kBarX + 200, kBarY + 200}, QStringLiteral("DropOut B"), {"A", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The case off the bar removes B from the store, so a case starts on fresh entries.
        NewStore();
        const QPointer<ToolBarItemWinDragging> drag = DragB();
        Up();
        Tick(drag, c.at.x(), c.at.y());
        EXPECT_EQ(*reports, QStringList{c.report});
        Settle();
        EXPECT_EQ(Labels(*db), c.labels);
        EXPECT_EQ(Hidden(), QStringList());
        EXPECT_FALSE(drag->TimerMCnt().isActive()) << "no more ticks";
        EXPECT_FALSE(Gone(drag)) << "it fades first";
    }
}

TEST_F(ToolBarItemWinDraggingTest, OverTheBarOnlyHorizontalMovesAreReported) {
    const QPointer<ToolBarItemWinDragging> drag = DragB();
    Tick(drag, kBarX + 110, kBarY + 20);
    EXPECT_EQ(*reports, QStringList{"Enter B"}) << "the first tick enters, reports no move";
    EXPECT_TRUE(drag->IsItemOnViewLastTime());
    // The alphas are doubles, and 0.9f widened to double is not 0.9, so this holds only for a
    // value that went through float.
    EXPECT_EQ(alphas.back(), 0.9f);

    Tick(drag, kBarX + 110, kBarY + 40);
    EXPECT_EQ(drag->pos(), QPoint(kBarX + 110 - 38, kBarY + 40 - 20)) << "the window follows";
    Tick(drag, kBarX + 110, kBarY + 40);
    EXPECT_EQ(*reports, QStringList{"Enter B"}) << "a vertical move and no move report nothing";

    // One pixel to the right is enough for a report, which then carries the new y as well.
    Tick(drag, kBarX + 111, kBarY + 41);
    EXPECT_EQ(reports->back(), QStringLiteral("Move B 111,41"));
    EXPECT_EQ(alphas.back(), 0.9f);
}

TEST_F(ToolBarItemWinDraggingTest, LeavingPulsesAndSendsTheItemToTheEndComingBackEntersThenMoves) {
    DevLogCapture log;
    const QPointer<ToolBarItemWinDragging> drag = DragB();
    Tick(drag, kBarX + 110, kBarY + 20);
    // y 100 is below the 52 px high bar, so this tick finds the pointer off it.
    Tick(drag, kBarX + 110, kBarY + 100);
    EXPECT_EQ(*reports, (QStringList{"Enter B", "Exit B"}));
    Settle();
    EXPECT_EQ(Labels(*db), (QStringList{"A", "C", "B"}));

    alphas.clear();
    Tick(drag, kBarX + 120, kBarY + 100);
    Tick(drag, kBarX + 130, kBarY + 100);
    ASSERT_EQ(alphas.size(), 2u);
    // The pulse counts sixtieths of a second of the fake clock. A Tick is 100,000 / 16,666.7 = 6
    // of them, so the sine's argument grows by 0.3 between the two alphas.
    const double ticks = std::floor(nowUs / (1'000'000.0 / 60.0));
    EXPECT_FLOAT_EQ(alphas.back(), float(0.5 + 0.2 * std::sin(ticks / 20.0))) << "the pulse";
    EXPECT_NE(alphas[0], alphas[1]);
    EXPECT_EQ(reports->size(), 2) << "off the bar nothing is reported";

    // Back over A (the row's 0..48); B, now at the row's end (104..152), has
    // its centre at 128, so A's left half and right half both lie left of it.
    Tick(drag, kBarX + 40, kBarY + 20);
    EXPECT_EQ(reports->back(), QStringLiteral("Enter B"));
    EXPECT_EQ(alphas.back(), 0.9f);
    EXPECT_EQ(Labels(*db), (QStringList{"A", "C", "B"})) << "entering changes nothing";
    // Bar x 41 is 41 - 10 = 31 in the row, over A and left of B's centre at 128. It differs by a
    // pixel from the entering tick because a tick without a horizontal change reports no move.
    Tick(drag, kBarX + 41, kBarY + 20);
    EXPECT_EQ(reports->back(), QStringLiteral("Move B 41,20"));
    EXPECT_EQ(Labels(*db), (QStringList{"B", "A", "C"})) << "left of B's centre: before A";
    EXPECT_TRUE(log.WaitFor("ToolBarView|MoveItemBefore"));
    Settle();
    // B 0..48, A 52..100: over A at the row's 70, right of B's centre 24.
    Tick(drag, kBarX + 80, kBarY + 20);
    EXPECT_EQ(Labels(*db), (QStringList{"A", "B", "C"}));
    EXPECT_TRUE(log.WaitFor("ToolBarView|MoveItemAfter"));
    Settle();

    Up();
    Tick(drag, kBarX + 80, kBarY + 20);
    EXPECT_EQ(reports->back(), QStringLiteral("DropIn B 80,20"));
    EXPECT_EQ(Labels(*db), (QStringList{"A", "B", "C"})) << "a release over the bar keeps the order";
}

TEST_F(ToolBarItemWinDraggingTest, TheBarsLeftColumnAndTopRowAreOnItItsRightAndBottomEdgesOff) {
    struct Case {
        const char* label;
        QPoint at; // bar coordinates
        bool dropsIn;
    };
    // On the screen the bar covers x 120 to 519 and y 210 to 261, so bar x 399 is the last column
    // on it and 400 the first one off.
    const Case cases[] = {
        {"the left column", {0, 20}, true},
        {"the top row", {200, 0}, true},
        {"the top-left corner", {0, 0}, true},
        {"the rightmost column", {399, 20}, true},
        {"the bottom row", {200, 51}, true},
        {"just right of the bar", {400, 20}, false},
        {"just below the bar", {200, 52}, false},
        {"just left of the bar", {-1, 20}, false},
        {"just above the bar", {200, -1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        NewStore();
        const QPointer<ToolBarItemWinDragging> drag = DragB();
        // With the button up before the first tick, that tick sends a single drop report, and its
        // kind tells on which side of the edge the point fell.
        Up();
        Tick(drag, kBarX + c.at.x(), kBarY + c.at.y());
        ASSERT_EQ(reports->size(), 1);
        EXPECT_EQ(reports->front().startsWith(QStringLiteral("DropIn")), c.dropsIn) << reports->front().toStdString();
        EXPECT_EQ(Labels(*db).contains(QStringLiteral("B")), c.dropsIn);
    }
}

TEST_F(ToolBarItemWinDraggingTest, AfterTheReleaseTheWindowFadesOutForOneSecondAndCloses) {
    const QPointer<ToolBarItemWinDragging> drag = DragB();
    Up();
    Tick(drag, kBarX + 200, kBarY + 20);
    ASSERT_FALSE(alphas.empty());
    EXPECT_EQ(alphas.back(), 1.0) << "the fade starts opaque";
    WindowTransparentAnimater* fade = ZbExWinMng::RunningAnimator(drag);
    ASSERT_NE(fade, nullptr);
    nowUs += 500'000;
    fade->OnAction();
    EXPECT_NEAR(alphas.back(), 0.5, 0.01);
    EXPECT_FALSE(Gone(drag));
    nowUs += 500'000;
    // At the full second the alpha reaches 0 and the window closes; Gone runs the deferred deletes
    // before it looks at the pointer.
    fade->OnAction();
    EXPECT_EQ(alphas.back(), 0.0);
    EXPECT_TRUE(Gone(drag));
}

TEST_F(ToolBarItemWinDraggingTest, ABarGoneAtATickClosesTheWindowAtOnceWithoutAReport) {
    struct Case {
        const char* label;
        std::function<void()> lose;
    };
    // The lambdas capture this and read window and bar when called, so they act on the pair
    // NewWindow made for the case.
    const Case cases[] = {
        {"its window closed", [this] { window->close(); }},
        {"the bar destroyed", [this] { delete bar; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        NewWindow();
        const QPointer<ToolBarItemWinDragging> drag = DragB();
        c.lose();
        Tick(drag, kBarX + 100, kBarY + 20);
        EXPECT_EQ(*reports, QStringList());
        EXPECT_EQ(ZbExWinMng::RunningAnimator(drag), nullptr) << "no fade";
        EXPECT_TRUE(Gone(drag));
        // Destroys the bar with its parent; a bar the case has already deleted is no longer among
        // the parent's children, so it is not deleted twice.
        window.reset();
        // A plain pointer that now dangles: TearDown calls bar->DragWindow() unless it is null.
        bar = nullptr;
        EXPECT_EQ(Hidden(), QStringList()) << "the bar let go of its store: the item shows again";
    }
}
