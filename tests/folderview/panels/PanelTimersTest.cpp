// The panel's timers: click-and-wait renaming and the opening animation, on
// a clock and a mouse the tests move.
#include "folderview/panels/PanelNameEditorChecker.h"
#include "folderview/panels/PanelOpeningAnimator.h"

#include "core/threads/MainThreadCallbackExecutor.h"
#include "support/TestSupport.h"
#include "viewers/ViewerCommandHooks.h"
#include "viewers/ViewerFakes.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace kavio {
namespace {

using namespace viewer_test;

// Drives two timer objects by hand: the tests set a clock in microseconds, call the tick method
// themselves and look at what was done to a fake viewer, hook or panel. Both objects take their
// start values when they are made, so clock and mouse must be set before that. Both also let go of
// their target when they end, after which further ticks must do nothing. One test for each object
// leaves the ticking to the real timer on the main thread.
class NameEditorCheckerTest : public ::testing::Test {
protected:
    void SetUp() override {
        mouse->SetPosition({100, 200});
        // The hook stands in for the name editor: it counts the openings and checks that each
        // comes on the main thread, for this viewer and file, with no text given.
        ViewerCommandHooks::SetEditNameHook([this](const ViewerRef& v, const KavioFileRef& f, const QString& text) {
            EXPECT_TRUE(MainThreadCallbackExecutor::IsMainThread());
            EXPECT_EQ(v, viewer);
            EXPECT_EQ(f, file);
            EXPECT_EQ(text, QString());
            ++opened;
        });
    }
    // The hook is shared by the program and holds this fixture, so it must not outlive the test.
    void TearDown() override { ViewerCommandHooks::SetEditNameHook(nullptr); }

    std::unique_ptr<PanelNameEditorChecker> Make() {
        return std::make_unique<PanelNameEditorChecker>(viewer, file, [this] { return now; }, mouse);
    }
    // Ticks every 100 ms from the click until the editor opens (or 20 ticks);
    // the time of the tick that opened it, in seconds (0 when none did).
    double TickUntilOpened(PanelNameEditorChecker& checker) {
        // The counter is not reset here, so it has to be 0 on entry; otherwise the first tick
        // would already count as the opening one.
        for (int tick = 1; tick <= 20; ++tick) {
            now = tick * 100000.0;
            checker.Event_Action();
            if (opened) return now / 1000000.0;
        }
        return 0;
    }

    double now = 0; // microseconds
    std::shared_ptr<ScriptedMouseState> mouse = std::make_shared<ScriptedMouseState>();
    FakeViewerRef viewer = std::make_shared<FakeViewer>();
    KavioFileRef file = KavioFile::New();
    int opened = 0;
};

TEST_F(NameEditorCheckerTest, StartsTicking) {
    const auto checker = Make();
    EXPECT_TRUE(checker->IsActive());
    EXPECT_EQ(checker->Interval(), 100);
    EXPECT_EQ(checker->FX(), 100);
    EXPECT_EQ(checker->FY(), 200);
    // Time and mouse position are those of the moment of making; later ticks are measured against
    // them.
    EXPECT_EQ(checker->StartTimeMS(), 0);
}

TEST_F(NameEditorCheckerTest, OpensAtTheFirstTickAfterTheDelay) {
    const auto checker = Make();
    // Tick 7 comes at exactly 0.7 s and the delay must be exceeded, so tick 8 opens the editor.
    EXPECT_DOUBLE_EQ(TickUntilOpened(*checker), 0.8) << "0.7 s is not yet more than 0.7 s";
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(checker->IsActive());
    EXPECT_FALSE(checker->Viewer());
    EXPECT_FALSE(checker->TargetKF());
    // The checker has dropped its viewer and file, so a tick that still arrives has nothing to
    // open.
    checker->Event_Action();
    EXPECT_EQ(opened, 1) << "once";
}

// The editor opens early once the mouse is more than 3 points from its start on either axis: from
// x = 100, 103 still waits for the delay while 96 opens at the next tick.
TEST_F(NameEditorCheckerTest, MovingTheMouseOpensEarly) {
    struct Case {
        const char* label;
        Coordinates::sPoint moveTo;
        double opensAt;
    } const cases[] = {
        {"3 points right: not early", {103, 200}, 0.8},
        {"3 points up: not early", {100, 197}, 0.8},
        {"4 points left: the next tick", {96, 200}, 0.2},
        {"4 points down: the next tick", {100, 204}, 0.2},
    };
    for (const Case& c : cases) {
        opened = 0;
        now = 0;
        mouse->SetPosition({100, 200});
        const auto checker = Make();
        now = 100000;
        checker->Event_Action();
        mouse->SetPosition(c.moveTo); // moved after the first tick
        // The loop stops at the opening, which leaves the clock at that tick for the comparison
        // below.
        for (int tick = 2; tick <= 20 && !opened; ++tick) {
            now = tick * 100000.0;
            checker->Event_Action();
        }
        EXPECT_DOUBLE_EQ(now / 1000000.0, c.opensAt) << c.label;
        EXPECT_EQ(opened, 1) << c.label;
    }
}

TEST_F(NameEditorCheckerTest, AClosedViewerEndsItWithoutEditor) {
    const auto checker = Make();
    now = 300000;
    checker->Event_Action();
    viewer->Close();
    now = 400000;
    checker->Event_Action();
    EXPECT_FALSE(checker->IsActive());
    EXPECT_FALSE(checker->Viewer());
    // Past the delay, when an open viewer would have got its editor.
    now = 900000;
    checker->Event_Action();
    EXPECT_EQ(opened, 0);

    PanelNameEditorChecker orphan(nullptr, file, [this] { return now; }, mouse);
    // Without a viewer the first tick ends the checker, whatever the time.
    orphan.Event_Action();
    EXPECT_FALSE(orphan.IsActive());
    EXPECT_EQ(opened, 0);
}

TEST_F(NameEditorCheckerTest, TheRealTimerFiresUnlessTheCheckerWasDropped) {
    now = 0;
    auto kept = Make();
    auto dropped = Make();
    now = 1000000; // the delay has passed at the first real tick
    dropped.reset();
    ASSERT_TRUE(test::WaitUntil([this] { return opened > 0; }, 2000));
    // Longer than two intervals of 100 ms, so a second opening by either checker would be counted.
    QTest::qWait(250);
    EXPECT_EQ(opened, 1) << "only the kept checker opened an editor";
    EXPECT_FALSE(kept->IsActive());
}

// A panel that records what the animator does to it.
class FakePanel : public OpeningAnimatedPanel {
public:
    // A value the animation does not produce, so the first offset written is visible.
    int64_t offset = -1;
    bool stok = false;
    int redraws = 0;
    int64_t OffsetX() const override { return offset; }
    void SetOffsetX(int64_t value) override { offset = value; }
    bool ShouldStokImg() const override { return stok; }
    void SetShouldStokImg(bool keep) override { stok = keep; }
    void Redraw() override {
        EXPECT_TRUE(MainThreadCallbackExecutor::IsMainThread());
        ++redraws;
    }
};

// The animation takes 0.2 s. The expected offsets agree with 300 x (1 - t / 0.2)^1.3 cut to a
// whole number: at 0.1 s that is 300 x 0.406 = 121.8, so 121. Making the animator already sets the
// first offset, asks the panel to keep its image and draws once.
TEST(OpeningAnimatorTest, EasesOutFromTheFirstValueToZero) {
    double now = 5000000; // microseconds
    FakePanel panel;
    PanelOpeningAnimator animator(300, &panel, [&now] { return now; });
    EXPECT_TRUE(animator.IsRunning());
    EXPECT_EQ(panel.offset, 300);
    EXPECT_TRUE(panel.stok);
    EXPECT_EQ(panel.redraws, 1);
    EXPECT_EQ(animator.FirstVal(), 300);
    EXPECT_DOUBLE_EQ(animator.StartTime(), 5.0);

    struct Frame {
        double t;
        int64_t offset;
    } const frames[] = {{0.0, 300}, {0.05, 206}, {0.1, 121}, {0.15, 49}, {0.19, 6}};
    for (const Frame& f : frames) {
        now = 5000000 + f.t * 1000000;
        animator.Event_Run();
        EXPECT_EQ(panel.offset, f.offset) << "at " << f.t << " s";
        EXPECT_TRUE(panel.stok);
    }
    // At 0.2 s the eased value is a sliver above 0 in single precision: the
    // frame shows 0, and the frame after it (the curve at its end) closes.
    now = 5200000;
    animator.Event_Run();
    EXPECT_EQ(panel.offset, 0);
    now = 5210000;
    animator.Event_Run();
    EXPECT_EQ(panel.offset, 0);
    // Closing gives up the kept image and forgets the panel, so the panel may go away afterwards.
    EXPECT_FALSE(panel.stok);
    EXPECT_FALSE(animator.IsRunning());
    EXPECT_EQ(animator.Panel(), nullptr);
    const int redraws = panel.redraws;
    now = 5300000;
    animator.Event_Run();
    EXPECT_EQ(panel.offset, 0);
    EXPECT_EQ(panel.redraws, redraws) << "after Close the panel is not touched";
}

TEST(OpeningAnimatorTest, WithoutPanelNothingStarts) {
    PanelOpeningAnimator animator(300, nullptr);
    EXPECT_FALSE(animator.IsRunning());
    // Running and closing are both allowed on an animator that never started.
    animator.Event_Run();
    animator.Close();
    EXPECT_EQ(animator.Panel(), nullptr);
}

TEST(OpeningAnimatorTest, RunsOnTheMainThreadTimerAndEndsWithClose) {
    FakePanel panel;
    PanelOpeningAnimator animator(300, &panel);
    ASSERT_TRUE(test::WaitUntil([&] { return !animator.IsRunning(); }, 3000));
    EXPECT_EQ(panel.offset, 0);
    EXPECT_FALSE(panel.stok);
    // One redraw comes from the start, so more than 2 means that the timer delivered at least two
    // frames.
    EXPECT_GT(panel.redraws, 2);

    FakePanel early;
    PanelOpeningAnimator closed(300, &early);
    closed.Close();
    EXPECT_FALSE(early.stok);
    // Close ends the animation where it stands and does not move the panel to 0.
    EXPECT_EQ(early.offset, 300);
    QTest::qWait(50);
    EXPECT_EQ(early.offset, 300) << "no frame after Close";
}

} // namespace
} // namespace kavio
