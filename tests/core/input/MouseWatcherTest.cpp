/*
 * Drives mouse watchers with a clock and a mouse that the tests control, counting which callback
 * of the owner runs: the one for the condition or the one for the timeout. Most steps set the time
 * and tick by hand, so the limits can be checked to the microsecond, while one test lets the event
 * loop do the ticking. A last test covers a menu item that hides and restores its text whenever
 * its menu is enabled.
 */
#include "core/input/MIAutoHidden.h"
#include "core/input/MouseWatcher.h"
#include "runtime/RuntimeException.h"
#include "support/TestSupport.h"

#include <QtCore/QObject>
#include <gtest/gtest.h>

using namespace kavio;

class WatchOwner : public QObject {
    Q_OBJECT
public:
    // Q_INVOKABLE lets a method be called by its name through Qt's meta-object. The tests pass
    // these names as strings, so renaming a method here means changing them too.
    Q_INVOKABLE void Fired() { ++fired; }
    Q_INVOKABLE void TimedOut() { ++timedOut; }
    Q_INVOKABLE void Raise() { throw InvalidArgumentException(QStringLiteral("boom")); }
    int fired = 0;
    int timedOut = 0;
};

namespace {

// The starting point matters to the stop test, which moves away from (5, 5) or stays on it.
std::shared_ptr<ScriptedMouseState> MakeMouse() {
    auto mouse = std::make_shared<ScriptedMouseState>();
    mouse->SetPosition({5, 5});
    return mouse;
}

class MouseWatcherTest : public ::testing::Test {
protected:
    std::shared_ptr<MouseWatcher> Watch(const QString& kind, int64_t timeoutMillis,
                                        const QString& onCondition = QStringLiteral("Fired")) {
        // The clock reads the fixture's now at each call, so a test moves time by assigning to it.
        // A watcher made here measures from the value now has at that moment.
        return MouseWatcher::Start(kind, MivoCallback::New(&owner, onCondition), timeoutMillis,
                                   MivoCallback::New(&owner, QStringLiteral("TimedOut")), 50,
                                   [this] { return now; }, mouse);
    }
    // Times here are microseconds while timeouts are given in milliseconds: a timeout of 100 is
    // 100'000 on this clock.
    void At(double micros, const std::shared_ptr<MouseWatcher>& w) {
        now = micros;
        w->Tick();
    }

    double now = 1'000'000;
    std::shared_ptr<ScriptedMouseState> mouse = MakeMouse();
    WatchOwner owner;
};

} // namespace

TEST_F(MouseWatcherTest, PressMustBeHeldLongerThanTheMinimum) {
    auto w = Watch(QStringLiteral("mousepress"), -1);
    mouse->SetButtonDown(true);
    At(2'000'000, w); // starts the clock
    mouse->SetButtonDown(false);
    // Without this reset the press would count from 2'000'000 and be 1350 ms old at 3'350'000,
    // firing too early.
    At(2'500'000, w); // released: resets it
    mouse->SetButtonDown(true);
    At(2'600'000, w); // starts again
    At(3'350'000, w); // exactly 750 ms
    EXPECT_EQ(owner.fired, 0);
    At(3'350'001, w);
    EXPECT_EQ(owner.fired, 1);
    EXPECT_FALSE(w->IsWatching());
    // A watcher that has fired is finished, even though the button is still down.
    At(9'000'000, w);
    EXPECT_EQ(owner.fired, 1);
}

TEST_F(MouseWatcherTest, StopNeedsTheSamePixelOnTwoTicks) {
    // The mixed case shows that the kind is matched without regard to case.
    auto w = Watch(QStringLiteral("MouseStop"), 10'000);
    mouse->SetPosition({6, 5});
    At(1'100'000, w);
    EXPECT_EQ(owner.fired, 0);
    At(1'200'000, w);
    EXPECT_EQ(owner.fired, 1);

    // Unmoved since the watcher was made: fires on the first tick.
    auto still = Watch(QStringLiteral("mousestop"), -1);
    At(1'300'000, still);
    EXPECT_EQ(owner.fired, 2);
}

TEST_F(MouseWatcherTest, DownAndUp) {
    auto down = Watch(QStringLiteral("mousedown"), 0);
    At(1'100'000, down);
    EXPECT_EQ(owner.fired, 0);
    mouse->SetButtonDown(true);
    At(1'200'000, down);
    EXPECT_EQ(owner.fired, 1);
    auto up = Watch(QStringLiteral("mouseup"), 0);
    // The button is still down from the step before, so the condition does not hold yet.
    At(1'300'000, up);
    EXPECT_EQ(owner.fired, 1);
    mouse->SetButtonDown(false);
    At(1'400'000, up);
    EXPECT_EQ(owner.fired, 2);
}

TEST_F(MouseWatcherTest, TimeOuts) {
    // A kind that is not known never meets a condition, which leaves the timeout alone to be
    // tested. Both -1 and 0 mean no time limit.
    for (int64_t none : {-1, 0}) {
        auto w = Watch(QStringLiteral("nonsense"), none);
        At(1e12, w);
        EXPECT_TRUE(w->IsWatching());
        w->Cancel();
    }
    EXPECT_EQ(owner.timedOut, 0);

    // The loop left the clock at 1e12. It goes back before the next watcher starts, so that the
    // deadline is 1'000'000 + 100 * 1000 = 1'100'000, and only a later tick times out.
    now = 1'000'000;
    auto w = Watch(QStringLiteral("nonsense"), 100);
    At(1'100'000, w); // exactly the deadline
    EXPECT_EQ(owner.timedOut, 0);
    At(1'100'001, w);
    EXPECT_EQ(owner.timedOut, 1);
    EXPECT_EQ(owner.fired, 0);
    EXPECT_FALSE(w->IsWatching());

    // Condition and deadline in the same tick: only the condition's callback.
    auto both = Watch(QStringLiteral("mouseup"), 100);
    At(5'000'000, both);
    EXPECT_EQ(owner.fired, 1);
    EXPECT_EQ(owner.timedOut, 1);
}

TEST_F(MouseWatcherTest, CancelAndFailingCallbacks) {
    auto w = Watch(QStringLiteral("mouseup"), 100);
    w->Cancel();
    // The button is up and the deadline of 1'100'000 has passed, so either callback would run if
    // Cancel had not stopped the watcher.
    At(5'000'000, w);
    EXPECT_EQ(owner.fired + owner.timedOut, 0);

    auto failing = Watch(QStringLiteral("mouseup"), -1, QStringLiteral("Raise"));
    // The exception from Raise must not leave Tick, and the watcher still counts as having fired.
    EXPECT_NO_THROW(At(1'100'000, failing));
    EXPECT_FALSE(failing->IsWatching());
    failing->Cancel(); // after firing: nothing further
}

TEST_F(MouseWatcherTest, RunsFromTheEventLoopWithoutItsCreatorHoldingIt) {
    // The returned shared_ptr is gone at the end of this statement, so the weak pointer shows
    // whether the watcher stays alive without its creator, and whether it is released after
    // firing.
    std::weak_ptr<MouseWatcher> weak = MouseWatcher::Start(QStringLiteral("mouseup"),
                                                           MivoCallback::New(&owner, QStringLiteral("Fired")), -1,
                                                           nullptr, 5, [this] { return now; }, mouse);
    EXPECT_FALSE(weak.expired());
    EXPECT_TRUE(test::WaitUntil([&] { return owner.fired == 1; }));
    EXPECT_TRUE(test::WaitUntil([&] { return weak.expired(); }));
}

TEST(MIAutoHidden, HidesAtEveryMenuEnablingAndTakesBackItsText) {
    MIAutoHidden item(QStringLiteral("Close All"));
    EXPECT_EQ(item.DefaultText, "Close All");
    // Stands for a window that shows and renames the item. EnableMenu must undo both.
    item.setVisible(true);
    item.setText(QStringLiteral("Close All Viewers"));
    item.EnableMenu();
    EXPECT_FALSE(item.isVisible());
    EXPECT_EQ(item.text(), "Close All");

    // Made without a default text, the item has nothing to take back, so it keeps the text it was
    // given.
    MIAutoHidden bare;
    bare.setText(QStringLiteral("Set by a window"));
    bare.EnableMenu();
    EXPECT_EQ(bare.text(), "Set by a window");
    EXPECT_TRUE(bare.IsEventImplemented(QStringLiteral("EnableMenu")));
    EXPECT_FALSE(bare.IsEventImplemented(QStringLiteral("Action")));
}

#include "MouseWatcherTest.moc"
