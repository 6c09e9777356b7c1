// The tween benches on an injected clock, the container's ticks run by hand:
// the button's centre reaches the clicked point, the easing at half time, a
// click mid-move, clicks on the button; Tween2's gathering, scattering and
// changing of the point count.
#include "devtools/testbench/WinDebugSandBox_Tween.h"

#include "support/TestSupport.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <gtest/gtest.h>

namespace kavio {
namespace {

struct TweenBenchClock {
    double now = 1e6;
    ClockFn Fn() {
        return [this] { return now; };
    }
    void AdvanceMs(double ms) { now += ms * 1000.0; }
};

QPoint ButtonCentre(const WinDebugSandBox_Tween& w) { return w.Button1()->geometry().center(); }

TEST(TweenBenchTest, TheButtonsCentreTravelsToTheClickWithTheChosenEasing) {
    struct Case {
        int easing;
        int topAtHalfTime; // from 189 towards 289
    };
    const Case cases[] = {{0, 239}, {1, 214}, {2, 264}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.easing);
        TweenBenchClock clock;
        WinDebugSandBox_Tween window(clock.Fn());
        window.show();
        EXPECT_EQ(window.Button1()->geometry(), QRect(238, 189, 160, 22));
        window.PMEase()->setCurrentIndex(c.easing);
        EXPECT_EQ(window.SlDuration()->value(), 1000);
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(300, 300));
        ASSERT_NE(window.TwC(), nullptr);
        EXPECT_TRUE(window.TwC()->isActive());
        EXPECT_EQ(window.TwC()->interval(), 50);

        clock.AdvanceMs(500);
        window.TwC()->Event_Action();
        EXPECT_EQ(window.Button1()->y(), c.topAtHalfTime);
        if (c.easing == 0) {
            EXPECT_EQ(window.Button1()->x(), 229); // halfway from 238 to 220
        }
        clock.AdvanceMs(500);
        window.TwC()->Event_Action();
        EXPECT_EQ(window.Button1()->geometry(), QRect(220, 289, 160, 22));
        EXPECT_EQ(ButtonCentre(window) + QPoint(1, 1), QPoint(300, 300)); // QRect's centre rounds down
        EXPECT_FALSE(window.TwC()->isActive());
    }
}

TEST(TweenBenchTest, AClickMidMoveTurnsTheButtonFromWhereItIsAndClicksOnItMoveNothing) {
    TweenBenchClock clock;
    WinDebugSandBox_Tween window(clock.Fn());
    window.show();
    QTest::mouseClick(window.Button1(), Qt::LeftButton);
    EXPECT_EQ(window.TwC(), nullptr);
    EXPECT_EQ(window.Button1()->pos(), QPoint(238, 189));

    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(300, 300));
    clock.AdvanceMs(500);
    window.TwC()->Event_Action();
    ASSERT_EQ(window.Button1()->pos(), QPoint(229, 239));
    // A shorter movement from here to (100, 100).
    window.SlDuration()->setValue(200);
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(window.TwC()->Count(), 2); // the same two tweens
    clock.AdvanceMs(100);
    window.TwC()->Event_Action();
    EXPECT_EQ(window.Button1()->pos(), QPoint((229 + 20) / 2, (239 + 89) / 2));
    // A click on the moving button leaves the movement as it is.
    QTest::mouseClick(window.Button1(), Qt::LeftButton);
    clock.AdvanceMs(100);
    window.TwC()->Event_Action();
    EXPECT_EQ(window.Button1()->pos(), QPoint(20, 89));
}

// A fixed cycle of "random" numbers.
WinDebugSandBox_Tween2::RandomFn CyclingRandom() {
    auto i = std::make_shared<int>(0);
    return [i] {
        static constexpr double kValues[] = {0.1, 0.9, 0.5, 0.25, 0.75, 0.0, 0.999};
        return kValues[(*i)++ % 7];
    };
}

void RunTweensToEnd(WinDebugSandBox_Tween2& w, TweenBenchClock& clock) {
    clock.AdvanceMs(w.SlDuration()->value());
    w.TwC()->Event_Action();
}

TEST(TweenBenchTest, Tween2GathersAtTheFirstClickScattersAtTheSecondAndFollowsTheCount) {
    TweenBenchClock clock;
    WinDebugSandBox_Tween2 window(clock.Fn(), CyclingRandom());
    window.show();
    EXPECT_TRUE(window.PArr().empty());
    EXPECT_EQ(window.CanStage()->geometry(), QRect(20, 48, 596, 396));

    QTest::mouseClick(window.CanStage(), Qt::LeftButton, {}, QPoint(100, 80));
    ASSERT_EQ(window.PArr().size(), 20u);
    EXPECT_FALSE(window.IsOut());
    RunTweensToEnd(window, clock);
    for (const auto& p : window.PArr()) EXPECT_EQ(QPointF(p->X, p->Y), QPointF(100, 80));
    // Drawn: a ring of radius 5 around the point on the erased canvas.
    const QImage shot = window.CanStage()->grab().toImage();
    int ringPixels = 0;
    for (int y = 73; y <= 87; ++y)
        for (int x = 93; x <= 107; ++x) ringPixels += qGray(shot.pixel(x, y)) < 128;
    EXPECT_GT(ringPixels, 16);
    EXPECT_GT(qGray(shot.pixel(100, 80)), 128);

    QTest::mouseClick(window.CanStage(), Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_TRUE(window.IsOut());
    RunTweensToEnd(window, clock);
    double spreadX = 0;
    for (const auto& p : window.PArr()) {
        EXPECT_GE(p->X, 0);
        EXPECT_LT(p->X, 596);
        EXPECT_GE(p->Y, 0);
        EXPECT_LT(p->Y, 396);
        spreadX = std::max(spreadX, std::abs(p->X - 300));
    }
    EXPECT_GT(spreadX, 100);

    // More points: ten new ones start somewhere in the window and fly in.
    std::vector<const TweenBenchPoint*> kept;
    for (const auto& p : window.PArr()) kept.push_back(p.get());
    window.SlCount()->setValue(30);
    EXPECT_EQ(window.PArr().size(), 20u); // nothing until the next click
    QTest::mouseClick(window.CanStage(), Qt::LeftButton, {}, QPoint(50, 60));
    ASSERT_EQ(window.PArr().size(), 30u);
    for (size_t i = 0; i < 20; ++i) EXPECT_EQ(window.PArr()[i].get(), kept[i]);
    for (size_t i = 20; i < 30; ++i) {
        const TweenBenchPoint& p = *window.PArr()[i];
        EXPECT_GE(p.X, 0);
        EXPECT_LT(p.X, 636);
        EXPECT_GE(p.Y, 0);
        EXPECT_LT(p.Y, 464);
    }
    RunTweensToEnd(window, clock);
    for (const auto& p : window.PArr()) EXPECT_EQ(QPointF(p->X, p->Y), QPointF(50, 60));

    // Fewer points: the first five stay; the dropped points' tweens write nowhere.
    window.SlCount()->setValue(5);
    QTest::mouseClick(window.CanStage(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(window.PArr().size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(window.PArr()[i].get(), kept[i]);
    RunTweensToEnd(window, clock);
    for (const auto& p : window.PArr()) {
        EXPECT_LT(p->X, 596);
        EXPECT_LT(p->Y, 396);
    }
}

} // namespace
} // namespace kavio
