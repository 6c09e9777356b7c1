#include "runtime/RuntimeException.h"
#include "core/threads/WeakCall.h"
#include "widgets/tween/MivoTween.h"

#include <QtCore/QObject>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace kavio;

namespace {

// A target with the kinds of properties tweens meet.
class Target : public QObject {
    Q_OBJECT
    Q_PROPERTY(double Level MEMBER level)
    Q_PROPERTY(int Count MEMBER count)
    Q_PROPERTY(double Fixed READ fixedValue)
    Q_PROPERTY(QString Label MEMBER label)
    Q_PROPERTY(double Fragile READ fragile WRITE setFragile)
public:
    double level = 0;
    int count = 0;
    QString label = QStringLiteral("x");
    double fragileValue = 5;
    double fixedValue() const { return 7; }
    double fragile() const { return fragileValue; }
    void setFragile(double v) {
        if (v > 50) throw std::runtime_error("too big");
        fragileValue = v;
    }
};

// A clock the test moves by hand (microseconds).
struct MivoTweenTestFakeClock {
    double now = 5'000'000;
    ClockFn Fn() {
        return [this] { return now; };
    }
    void AdvanceMs(double ms) { now += ms * 1000; }
};

} // namespace

TEST(MivoTween, MovesAWidgetsLeftEdgeAndWidthWithEasingAndEndsExactly) {
    MivoTweenTestFakeClock clock;
    QWidget parent;
    auto* box = new QWidget(&parent);
    box->setGeometry(10, 20, 100, 50);

    MivoTween left(box, "left", clock.Fn()); // names ignore case
    MivoTween width(box, "Width", clock.Fn());
    left.TweenType = MivoTween::EaseOut;
    width.TweenType = MivoTween::EaseIn;
    int leftEnded = 0;
    left.OnEnd = [&] { ++leftEnded; };

    left.StartTween(0, 200, 400);
    width.StartTween(100, 300, 400);
    EXPECT_EQ(box->x(), 0);
    EXPECT_DOUBLE_EQ(left.StartValue, 0);

    clock.AdvanceMs(200); // rate 0.5
    EXPECT_TRUE(left.UpdateValue());
    EXPECT_TRUE(width.UpdateValue());
    EXPECT_EQ(box->x(), 150);      // ease-out: 0 + 0.75 * 200
    EXPECT_EQ(box->width(), 150);  // ease-in: 100 + 0.25 * 200
    EXPECT_EQ(box->y(), 20);
    EXPECT_EQ(box->height(), 50);

    clock.AdvanceMs(150); // rate 0.875, ease-out: 200 * (1 - 0.125^2) = 196.875
    EXPECT_TRUE(left.UpdateValue());
    EXPECT_EQ(box->x(), 196); // integer geometry drops the fraction

    clock.AdvanceMs(1000); // late: no overshoot
    EXPECT_FALSE(left.UpdateValue());
    EXPECT_FALSE(width.UpdateValue());
    EXPECT_EQ(box->x(), 200);
    EXPECT_EQ(box->width(), 300);
    EXPECT_EQ(leftEnded, 1);
    EXPECT_FALSE(left.IsRunning());

    // An ended tween no longer writes.
    box->move(5, 20);
    EXPECT_FALSE(left.UpdateValue());
    EXPECT_EQ(box->x(), 5);
    EXPECT_EQ(leftEnded, 1);
}

TEST(MivoTween, EasingAtHalfTime) {
    struct Case {
        int type;
        double expected;
    } cases[] = {{MivoTween::Linear, 150}, {MivoTween::EaseIn, 125}, {MivoTween::EaseOut, 175},
                 {3, 150}, {-1, 150}};
    for (const Case& c : cases) {
        MivoTweenTestFakeClock clock;
        Target target;
        MivoTween tween(&target, "level", clock.Fn());
        tween.TweenType = c.type;
        tween.StartTween(100, 200, 1000);
        EXPECT_DOUBLE_EQ(target.level, 100) << "type " << c.type;
        clock.AdvanceMs(500);
        EXPECT_TRUE(tween.UpdateValue());
        EXPECT_DOUBLE_EQ(target.level, c.expected) << "type " << c.type;
    }
}

TEST(MivoTween, DurationRules) {
    MivoTweenTestFakeClock clock;
    Target target;
    MivoTween tween(&target, "Level", clock.Fn());
    // 0 keeps the current duration (300 on a fresh tween).
    tween.StartTween(0, 300, 0);
    EXPECT_DOUBLE_EQ(tween.DurationMiliSec, 300);
    clock.AdvanceMs(100);
    tween.UpdateValue();
    EXPECT_NEAR(target.level, 100, 1e-9);

    // A running tween whose duration is set to 0 or less ends at its next
    // step, at its end value.
    for (double bad : {0.0, -50.0}) {
        int ended = 0;
        tween.OnEnd = [&] { ++ended; };
        tween.StartTween(0, 80, 500);
        tween.DurationMiliSec = bad;
        EXPECT_FALSE(tween.UpdateValue());
        EXPECT_DOUBLE_EQ(target.level, 80);
        EXPECT_EQ(ended, 1);
    }
}

TEST(MivoTween, RestartAndEndTween) {
    MivoTweenTestFakeClock clock;
    Target target;
    MivoTween tween(&target, "Level", clock.Fn());
    int ended = 0;
    tween.OnEnd = [&] { ++ended; };

    // EndTween on an idle tween neither writes nor notifies.
    target.level = 3;
    tween.EndValue = 99;
    tween.EndTween();
    EXPECT_DOUBLE_EQ(target.level, 3);
    EXPECT_EQ(ended, 0);

    tween.StartTween(0, 100, 1000);
    clock.AdvanceMs(500);
    tween.UpdateValue();
    EXPECT_DOUBLE_EQ(target.level, 50);
    // Restart from the present value; the abandoned run gets no OnEnd.
    tween.StartTween(-50);
    EXPECT_DOUBLE_EQ(tween.StartValue, 50);
    EXPECT_EQ(ended, 0);
    clock.AdvanceMs(500);
    tween.UpdateValue();
    EXPECT_DOUBLE_EQ(target.level, 0);

    // EndTween on a running tween jumps to the end and notifies once.
    tween.EndTween();
    EXPECT_DOUBLE_EQ(target.level, -50);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(tween.UpdateValue());
    EXPECT_EQ(ended, 1);
}

TEST(MivoTween, IntegerPropertyStartsFromTheValueReadBack) {
    MivoTweenTestFakeClock clock;
    Target target;
    MivoTween tween(&target, "count", clock.Fn());
    tween.StartTween(2.7, 10, 100);
    EXPECT_EQ(target.count, 2);
    EXPECT_DOUBLE_EQ(tween.StartValue, 2);
    clock.AdvanceMs(50);
    tween.UpdateValue();
    EXPECT_EQ(target.count, 6);
}

TEST(MivoTween, BindingFailures) {
    Target target;
    EXPECT_THROW(MivoTween(nullptr, "Level"), NilObjectException);
    EXPECT_THROW(MivoTween(&target, "Nothing"), KeyNotFoundException);
    // The geometry names belong to widgets only.
    EXPECT_THROW(MivoTween(&target, "Left"), KeyNotFoundException);
    MivoTween tween(&target, "LEVEL");
    EXPECT_EQ(tween.GetPropName(), "LEVEL");
    EXPECT_EQ(tween.GetTarget(), &target);
}

TEST(MivoTween, FailedReadsAndWritesAreSwallowedAndTheTweenRunsOn) {
    MivoTweenTestFakeClock clock;
    Target target;

    // Read-only: the write goes nowhere, the read gives its value.
    MivoTween fixed(&target, "Fixed", clock.Fn());
    fixed.StartTween(0, 10, 100);
    EXPECT_DOUBLE_EQ(fixed.StartValue, 7);
    clock.AdvanceMs(50);
    EXPECT_TRUE(fixed.UpdateValue());

    // A text property that is no number reads as 0.
    MivoTween label(&target, "Label", clock.Fn());
    label.StartTween(1);
    EXPECT_DOUBLE_EQ(label.StartValue, 0);

    // A setter that throws leaves the value; the tween still ends.
    MivoTween fragile(&target, "Fragile", clock.Fn());
    int ended = 0;
    fragile.OnEnd = [&] { ++ended; };
    fragile.StartTween(0, 100, 100);
    clock.AdvanceMs(25);
    EXPECT_TRUE(fragile.UpdateValue());
    EXPECT_DOUBLE_EQ(target.fragileValue, 25);
    clock.AdvanceMs(75);
    EXPECT_FALSE(fragile.UpdateValue());
    EXPECT_DOUBLE_EQ(target.fragileValue, 25);
    EXPECT_EQ(ended, 1);
}

TEST(MivoTween, DeadTargetRunsToItsEndAndAGuardedOnEndStaysQuiet) {
    MivoTweenTestFakeClock clock;
    auto target = std::make_unique<Target>();
    auto owner = std::make_unique<QObject>();
    MivoTween tween(target.get(), "Level", clock.Fn());
    int ended = 0;
    tween.OnEnd = WeakCall(owner.get(), [&] { ++ended; });
    tween.StartTween(0, 10, 100);
    target.reset();
    owner.reset();
    EXPECT_EQ(tween.GetTarget(), nullptr);
    clock.AdvanceMs(50);
    EXPECT_TRUE(tween.UpdateValue());
    clock.AdvanceMs(50);
    EXPECT_FALSE(tween.UpdateValue());
    EXPECT_FALSE(tween.IsRunning());
    EXPECT_EQ(ended, 0);

    // Reads of a dead target give 0.
    tween.StartTween(5);
    EXPECT_DOUBLE_EQ(tween.StartValue, 0);
}

namespace {
class Listener : public QObject {
    Q_OBJECT
public:
    int ends = 0;
    Q_INVOKABLE void TweenEnded() { ++ends; }
};
} // namespace

TEST(MivoTween, OnEndByMethodName) {
    MivoTweenTestFakeClock clock;
    Target target;
    auto listener = std::make_unique<Listener>();
    MivoTween tween(&target, "Level", clock.Fn());
    tween.OnEnd = WeakCall(MivoCallback::New(listener.get(), "TweenEnded", MivoCallback::ArgList{}, true));
    tween.StartTween(0, 1, 10);
    tween.EndTween();
    EXPECT_EQ(listener->ends, 1);
    // Once the listener is gone the notification does nothing.
    listener.reset();
    tween.StartTween(0, 1, 10);
    tween.EndTween();
    EXPECT_DOUBLE_EQ(target.level, 1);
}

#include "MivoTweenTest.moc"
