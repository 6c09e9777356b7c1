/*
 * Checks how a set of tweens is stepped together and when its timer stops. Where exact values
 * matter, a test moves a clock by hand and calls Event_Action itself, which does the work of one
 * timer tick: it steps the tweens, drops those not running if RemovedFinished is set, calls
 * OnUpdate and, unless told otherwise, stops the timer when nothing runs any more. These tests do
 * not run the event loop, so the real timer adds no ticks of its own. The last test alone waits
 * for that timer.
 */
#include "runtime/RuntimeException.h"
#include "support/TestSupport.h"
#include "widgets/tween/MivoTweenContainer.h"

#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

// Counts microseconds, so AdvanceMs(50) adds 50,000. The function returned by Fn() points back to
// this object, so the clock must be declared before the container that uses it and outlive it.
struct MivoTweenContainerTestFakeClock {
    double now = 1'000'000;
    ClockFn Fn() {
        return [this] { return now; };
    }
    void AdvanceMs(double ms) { now += ms * 1000; }
};

} // namespace

TEST(MivoTweenContainer, StepsSeveralTweensAndDropsFinishedOnes) {
    MivoTweenContainerTestFakeClock clock;
    QWidget parent;
    auto* a = new QWidget(&parent);
    auto* b = new QWidget(&parent);
    a->setGeometry(0, 0, 10, 10);
    b->setGeometry(0, 0, 10, 10);

    MivoTweenContainer container(10, nullptr, clock.Fn());
    container.RemovedFinished = true;
    int updates = 0;
    std::vector<int> seenLeft; // what the owner sees after each tick
    container.OnUpdate = [&] {
        ++updates;
        seenLeft.push_back(a->x());
    };
    int aEnded = 0;
    MivoTweenRef ta = container.TweenFor(a, "Left");
    ta->OnEnd = [&] { ++aEnded; };
    // From, to and duration in milliseconds. The three tweens last 100, 300 and 200, so each of
    // them ends in a different tick.
    ta->StartTween(0, 100, 100);
    container.TweenFor(b, "Left")->StartTween(0, 100, 300);
    container.TweenFor(b, "Top")->StartTween(0, 50, 200);
    EXPECT_EQ(container.Count(), 3);
    container.Start(10);
    EXPECT_TRUE(container.isActive());

    clock.AdvanceMs(50);
    container.Event_Action();
    EXPECT_EQ(a->x(), 50);
    EXPECT_EQ(b->x(), 16); // 100 * 50 / 300, fraction dropped
    // 50 * 50 / 200 = 12.5, cut to 12 in the same way.
    EXPECT_EQ(b->y(), 12);
    EXPECT_EQ(container.Count(), 3);

    clock.AdvanceMs(100); // a ends: dropped on this tick
    container.Event_Action();
    EXPECT_EQ(a->x(), 100);
    EXPECT_EQ(aEnded, 1);
    EXPECT_EQ(container.Count(), 2);
    EXPECT_TRUE(container.isActive());

    clock.AdvanceMs(100); // b's Top ends
    container.Event_Action();
    // 250 ms have passed, more than the 200 of this tween: it stops exactly at its end value.
    EXPECT_EQ(b->y(), 50);
    EXPECT_EQ(container.Count(), 1);

    clock.AdvanceMs(100); // the last one ends: the timer stops on this tick
    container.Event_Action();
    EXPECT_EQ(b->x(), 100);
    EXPECT_EQ(container.Count(), 0);
    EXPECT_FALSE(container.isActive());
    EXPECT_EQ(updates, 4);
    // The first entry is 50 and not 0, so OnUpdate runs after the widgets have been moved. Once
    // its tween is dropped, a stays at 100.
    EXPECT_EQ(seenLeft, (std::vector<int>{50, 100, 100, 100}));
}

TEST(MivoTweenContainer, KeepsFinishedTweensUnlessToldToDropThem) {
    MivoTweenContainerTestFakeClock clock;
    QWidget w;
    MivoTweenContainer container(10, nullptr, clock.Fn());
    MivoTweenRef t = container.TweenFor(&w, "Width");
    t->StartTween(10, 20, 10);
    clock.AdvanceMs(20);
    // False means that no tween is running any more; the ended one still counts as a member of the
    // set.
    EXPECT_FALSE(container.Update());
    EXPECT_EQ(container.Count(), 1);

    // Dropping: a tween made and not started leaves at the next tick too.
    container.RemovedFinished = true;
    container.TweenFor(&w, "Height");
    EXPECT_EQ(container.Count(), 2);
    container.Event_Action();
    EXPECT_EQ(container.Count(), 0);
}

TEST(MivoTweenContainer, EmptySetStopsOnFirstTickAndStillNotifies) {
    MivoTweenContainer container(10);
    int updates = 0;
    container.OnUpdate = [&] { ++updates; };
    container.Start(10);
    container.Event_Action();
    EXPECT_FALSE(container.isActive());
    EXPECT_EQ(updates, 1);

    // Without StopAfterFinishAll the timer keeps running.
    container.StopAfterFinishAll = false;
    // The tick above stopped the timer, so it has to be started again before the flag can show its
    // effect.
    container.Start(10);
    container.Event_Action();
    EXPECT_TRUE(container.isActive());
    container.Stop();
    EXPECT_FALSE(container.isActive());
}

TEST(MivoTweenContainer, StartKeepsThePeriodOfARunningTimer) {
    MivoTweenContainer container(30);
    EXPECT_FALSE(container.isActive());
    // The constructor sets the period but does not start the timer.
    EXPECT_EQ(container.interval(), 30);
    container.Start(20);
    EXPECT_EQ(container.interval(), 20);
    // A running timer ignores the new period and stays at 20; after Stop the same call takes
    // effect.
    container.Start(50);
    EXPECT_EQ(container.interval(), 20);
    container.Stop();
    container.Start(50);
    EXPECT_EQ(container.interval(), 50);
    EXPECT_FALSE(container.isSingleShot());
}

TEST(MivoTweenContainer, TweenForFindsByIdentityAndCaseIgnoringName) {
    QWidget a, b;
    MivoTweenContainer container(10);
    // Both defaults are passed on to a tween when TweenFor makes it.
    container.DefaultDuration = 250;
    container.DefaultTweenType = MivoTween::EaseOut;
    MivoTweenRef left = container.TweenFor(&a, "left");
    EXPECT_EQ(container.TweenFor(&a, "Left"), left);
    EXPECT_NE(container.TweenFor(&b, "Left"), left);
    EXPECT_EQ(container.Count(), 2);
    EXPECT_DOUBLE_EQ(left->DurationMiliSec, 250);
    EXPECT_EQ(left->TweenType, MivoTween::EaseOut);
    // StartTween(from, to, 0) keeps the container's default duration.
    left->StartTween(0, 10, 0);
    EXPECT_DOUBLE_EQ(left->DurationMiliSec, 250);

    EXPECT_THROW(container.TweenFor(&a, "NoSuchProperty"), KeyNotFoundException);
    EXPECT_THROW(container.TweenFor(nullptr, "Left"), NilObjectException);
    // The two failed calls have left nothing behind in the set.
    EXPECT_EQ(container.Count(), 2);

    // Adding twice changes nothing; removing takes it out.
    container.Add(left);
    EXPECT_EQ(container.Count(), 2);
    container.Remove(left);
    EXPECT_EQ(container.Count(), 1);
    container.Remove(left);
    EXPECT_EQ(container.Count(), 1);

    container.SetAllDuration(40);
    container.SetAllTweenType(MivoTween::EaseIn);
    // The tween of b is still in the set, so this finds it, with the 40 just given to all members,
    // and does not make a new one with the default of 250. The default itself is left alone.
    MivoTweenRef other = container.TweenFor(&b, "Left");
    EXPECT_DOUBLE_EQ(other->DurationMiliSec, 40);
    EXPECT_EQ(other->TweenType, MivoTween::EaseIn);
    EXPECT_EQ(container.DefaultDuration, 250);
}

TEST(MivoTweenContainer, DeadTargetNoLongerMatches) {
    MivoTweenContainer container(10);
    auto* w = new QWidget;
    MivoTweenRef first = container.TweenFor(w, "Left");
    delete w;
    // The new widget may get the address of the deleted one, so comparing bare addresses could
    // return the old tween.
    auto* again = new QWidget;
    EXPECT_NE(container.TweenFor(again, "Left"), first);
    delete again;
}

TEST(MivoTweenContainer, NotificationsMayChangeTheSetDuringATick) {
    MivoTweenContainerTestFakeClock clock;
    QWidget w;
    MivoTweenContainer container(10, nullptr, clock.Fn());
    container.RemovedFinished = true;
    MivoTweenRef width = container.TweenFor(&w, "Width");
    // At its end the width tween removes itself and starts a height tween.
    width->OnEnd = [&] {
        // This runs while the tick is still stepping the set, which loses one member and gains
        // another under way.
        container.Remove(width);
        container.TweenFor(&w, "Height")->StartTween(0, 40, 100);
    };
    width->StartTween(0, 80, 100);
    clock.AdvanceMs(100);
    container.Event_Action();
    EXPECT_EQ(w.width(), 80);
    // The height tween is already running, so it survives the tick in which it was added, even
    // though RemovedFinished is set.
    EXPECT_EQ(container.Count(), 1);
    clock.AdvanceMs(100);
    container.Event_Action();
    EXPECT_EQ(w.height(), 40);
    EXPECT_EQ(container.Count(), 0);
}

TEST(MivoTweenContainer, RunsToTheEndOnItsOwnTimer) {
    QWidget w;
    w.setGeometry(0, 0, 10, 10);
    MivoTweenContainer container(5);
    bool ended = false;
    MivoTweenRef t = container.TweenFor(&w, "Width");
    t->OnEnd = [&] { ended = true; };
    t->StartTween(10, 60, 30);
    container.Start(5);
    // Waits for the timer to stop, not for a fixed time. It stops only after the tween has ended,
    // so the end value and the notification can be checked right away.
    EXPECT_TRUE(test::WaitUntil([&] { return !container.isActive(); }));
    EXPECT_TRUE(ended);
    EXPECT_EQ(w.width(), 60);
}
