// Window fades on a fake clock with the alphas written down: appearing,
// disappearing and closing, a fade taking over another, zero durations, the
// registry's complaints, windows destroyed mid-fade, and the fading window's
// show, hide, modal and close rules.
#include "folderview/tabs/FadingWindow.h"
#include "folderview/tabs/WindowTransparentAnimater.h"
#include "folderview/tabs/ZbExWinMng.h"
#include "runtime/AppQuitting.h"
#include "support/SyslogCapture.h"
#include "support/TestSupport.h"

#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QApplication>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace kavio::test {
namespace {

// A window that counts its closes.
class CountingWindow : public QWidget {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++closes;
        QWidget::closeEvent(event);
    }
};

class TestFadingWindow : public FadingWindow {
public:
    // Returned by CancelClose, so true means the window turns the close down.
    bool refuseClose = false;
    // Calls of the three overrides. They count separately because one faded close asks CancelClose
    // twice but runs Close once.
    int opens = 0, cancelAsks = 0, closes = 0;

protected:
    void Open() override { ++opens; }
    bool CancelClose() override {
        ++cancelAsks;
        return refuseClose;
    }
    void Close() override { ++closes; }
};

class WindowFadeTest : public ::testing::Test {
public:
    // The registry is emptied before the fake clock and the recording sink go in, so each test
    // starts with no animator running. Both lambdas capture the fixture, which is why TearDown has
    // to take them out again.
    void SetUp() override {
        ZbExWinMng::ResetForTesting();
        ZbExWinMng::SetClock([this] { return nowUs; });
        ZbExWinMng::SetAlphaSink([this](QWidget* w, double a) {
            if (w == watched) alphas.push_back(a);
        });
    }
    // The clock, the sink and the quitting flag belong to the whole process and would reach the
    // next test. The clock and sink would also keep a pointer to a destroyed fixture. Collect
    // comes last and deletes animators that are still waiting for their deferred deletion.
    void TearDown() override {
        ZbExWinMng::ResetForTesting();
        ZbExWinMng::SetClock(nullptr);
        ZbExWinMng::SetAlphaSink(nullptr);
        AppQuitting::SetQuitting(false);
        Collect();
    }

    // Advances the clock by ms and runs one step of the window's animator.
    void Step(QWidget* w, double ms) {
        // The clock counts microseconds while the tests think in milliseconds, so a step of 250
        // adds 250,000.
        nowUs += ms * 1000.0;
        // The animator is looked up afresh each time because a fade may have replaced or ended it.
        // With none running, only the clock moves.
        if (WindowTransparentAnimater* a = ZbExWinMng::RunningAnimator(w)) a->OnAction();
    }
    // These tests mostly run without an event loop, so objects given to deleteLater would stay
    // alive. Asking for DeferredDelete events by name delivers them here, and a QPointer to such
    // an object then turns null.
    static void Collect() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    double nowUs = 5'000'000;
    // Only this window's alphas are recorded. While it is null, or when another window fades, the
    // list stays as it is.
    QWidget* watched = nullptr;
    std::vector<double> alphas;
};

using Alphas = std::vector<double>;

::testing::AssertionResult AlphasNear(const Alphas& got, const Alphas& want) {
    // The sizes are compared first, so the loop never indexes past the shorter list. The tolerance
    // is for values such as 0.3 and 0.001, which come out of floating-point division.
    bool same = got.size() == want.size();
    for (size_t i = 0; same && i < got.size(); ++i) same = std::abs(got[i] - want[i]) < 1e-6;
    if (same) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "alphas:";
    for (double a : got) failure << " " << a;
    return failure;
}

TEST_F(WindowFadeTest, AppearShowsAHiddenWindowTransparentAndReachesOpaqueInOneSecond) {
    CountingWindow w;
    watched = &w;
    ZbExWinMng::AppearWindow(&w);
    EXPECT_TRUE(w.isVisible());
    // Set before the show, then the first step at the start.
    EXPECT_EQ(alphas, (Alphas{0, 0}));
    WindowTransparentAnimater* a = ZbExWinMng::RunningAnimator(&w);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isActive());
    // The 30 ms timer is active but never fires in this test, because no event loop runs. Every
    // alpha after the start therefore comes from a Step.
    EXPECT_EQ(a->interval(), 30);
    Step(&w, 250);
    Step(&w, 500);
    EXPECT_TRUE(AlphasNear(alphas, {0, 0, 0.25, 0.75}));
    // 250 + 500 + 250 ms fills the second exactly. This last step must give 1.0 without rounding,
    // and it also takes the animator out of the registry.
    Step(&w, 250);
    EXPECT_EQ(alphas.back(), 1.0);
    EXPECT_EQ(ZbExWinMng::RunningAnimator(&w), nullptr);
    EXPECT_EQ(w.closes, 0);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(WindowFadeTest, DisappearJumpsToOpaqueFallsAndClosesTheWindow) {
    CountingWindow w;
    w.show();
    watched = &w;
    // Leaves the window at 0.3 to show that the fade-out doesn't start from the present alpha: it
    // sets 1 first, then 1 - 500/1000 = 0.5 half-way.
    ZbExWinMng::SetWindowAlpha(&w, 0.3);
    ZbExWinMng::DisappearWindow(&w);
    EXPECT_TRUE(w.isVisible()); // not hidden before the end
    Step(&w, 500);
    EXPECT_EQ(alphas, (Alphas{0.3, 1, 0.5}));
    Step(&w, 500);
    EXPECT_EQ(alphas, (Alphas{0.3, 1, 0.5, 0}));
    EXPECT_EQ(w.closes, 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(ZbExWinMng::RunningCount(), 0);
}

TEST_F(WindowFadeTest, AFadeOutTakesOverARunningFadeIn) {
    CountingWindow w;
    watched = &w;
    ZbExWinMng::AppearWindow(&w);
    // A QPointer, because the replaced animator is deleted later in the test and a plain pointer
    // could not show that.
    const QPointer<WindowTransparentAnimater> fadeIn = ZbExWinMng::RunningAnimator(&w);
    Step(&w, 300);
    ZbExWinMng::DisappearWindow(&w);
    EXPECT_NE(ZbExWinMng::RunningAnimator(&w), fadeIn.data());
    EXPECT_EQ(ZbExWinMng::RunningCount(), 1);
    // The fade-in stops where it was: no final alpha, ever.
    ASSERT_TRUE(fadeIn);
    EXPECT_FALSE(fadeIn->isActive());
    // Stands for a late timer tick on the replaced animator. It must add no alpha, or the two
    // fades would fight over the window; the full list at the end of the test proves it.
    fadeIn->OnAction();
    Collect();
    EXPECT_TRUE(fadeIn.isNull());
    // 999 of 1000 ms leaves an alpha of 0.001 and the window still open. The close comes only with
    // the step that reaches the end.
    Step(&w, 999);
    EXPECT_EQ(w.closes, 0);
    Step(&w, 1);
    EXPECT_TRUE(AlphasNear(alphas, {0, 0, 0.3, 1, 0.001, 0}));
    EXPECT_EQ(w.closes, 1);
}

TEST_F(WindowFadeTest, AZeroDurationEndsWithinTheStart) {
    CountingWindow w;
    w.show();
    watched = &w;
    const QPointer<WindowTransparentAnimater> a = WindowTransparentAnimater::Start(&w, 0.2f, 0.8f, 0, true);
    // The start value 0.2 is never set; the only alpha is the final one. It is compared with 0.8f
    // widened to double, because the parameters are floats and 0.8f differs from the double 0.8.
    EXPECT_EQ(alphas, (Alphas{double(0.8f)}));
    EXPECT_EQ(w.closes, 1);
    EXPECT_EQ(ZbExWinMng::RunningCount(), 0);
    // The ended animator has already let go of its window but still exists, since its deletion is
    // deferred until Collect.
    ASSERT_TRUE(a);
    EXPECT_EQ(a->TargetWindow(), nullptr);
    Collect();
    EXPECT_TRUE(a.isNull());
    // Without closing: the window stays.
    CountingWindow v;
    v.show();
    WindowTransparentAnimater::Start(&v, 0.2f, 0.8f, 0, false);
    EXPECT_EQ(v.closes, 0);
    // A null window: nothing at all.
    EXPECT_TRUE(WindowTransparentAnimater::Start(nullptr, 0, 1, 1).isNull());
}

TEST_F(WindowFadeTest, TheRegistryLogsACloseWithoutAnyOpenAndAnUnknownWindow) {
    SyslogCapture log;
    CountingWindow w;
    ZbExWinMng::On_WindowTransparentAnimator_Close(nullptr, &w);
    EXPECT_EQ(log.CountOf(QStringLiteral("sender=ZbExWindow,msg=@On_WindowTransAnimator_Close -- "
                                         "_Open呼び出しがない状態で_Closeが呼び出されました。不正な処理です")),
              1);
    // Now one animator is registered, but for another window. The close names w, so the registry
    // takes the second complaint, which carries w's window id, and keeps the entry of the other
    // window.
    CountingWindow other;
    ZbExWinMng::AppearWindow(&other);
    const QPointer<WindowTransparentAnimater> a = ZbExWinMng::RunningAnimator(&other);
    ZbExWinMng::On_WindowTransparentAnimator_Close(a, &w);
    EXPECT_EQ(log.CountOf(QStringLiteral("sender=ZbExWindow,msg=@On_WindowTransAnimator_Close -- "
                                         "未登録のウインドウ(ID=%1)の_Closeが要求されました。")
                              .arg(quint64(w.internalWinId()))),
              1);
    EXPECT_EQ(ZbExWinMng::RunningAnimator(&other), a.data()); // nothing changed
    // Nil arguments: nothing, and nothing logged.
    ZbExWinMng::On_WindowTransparentAnimator_Close(a, nullptr);
    ZbExWinMng::On_WindowTransparentAnimator_Open(nullptr, &w);
    EXPECT_EQ(ZbExWinMng::RunningCount(), 1);
}

TEST_F(WindowFadeTest, AWindowDestroyedMidFadeEndsItsAnimator) {
    auto* w = new CountingWindow();
    ZbExWinMng::AppearWindow(w);
    const QPointer<WindowTransparentAnimater> a = ZbExWinMng::RunningAnimator(w);
    ASSERT_TRUE(a);
    // The registry drops the entry and the timer stops during the delete itself, before any event
    // is delivered. Only the animator's own deletion waits for Collect.
    delete w;
    EXPECT_EQ(ZbExWinMng::RunningCount(), 0);
    EXPECT_FALSE(a->isActive());
    Collect();
    EXPECT_TRUE(a.isNull());
    // Null windows are ignored everywhere.
    ZbExWinMng::AppearWindow(nullptr);
    ZbExWinMng::DisappearWindow(nullptr);
    ZbExWinMng::SetWindowAlpha(nullptr, 0.5);
    EXPECT_FALSE(ZbExWinMng::CocoaWindow(nullptr).has_value());
    EXPECT_EQ(ZbExWinMng::RunningCount(), 0);
}

TEST_F(WindowFadeTest, RealOpacityIsTheTopLevelWindowsOpacity) {
    // Removes the recording sink so that the alpha reaches the real window. It is set through the
    // child and read from the top-level parent.
    ZbExWinMng::SetAlphaSink(nullptr);
    QWidget top;
    auto* child = new QWidget(&top);
    ZbExWinMng::SetWindowAlpha(child, 0.5);
    EXPECT_NEAR(top.windowOpacity(), 0.5, 0.01);
    const std::optional<CocoaLibMod::NSWindow> native = ZbExWinMng::CocoaWindow(child);
    ASSERT_TRUE(native.has_value());
    EXPECT_EQ(native->Widget(), &top);
}

// ---- FadingWindow

TEST_F(WindowFadeTest, FadingWindowFadesInOnlyAtItsFirstShow) {
    TestFadingWindow w;
    watched = &w;
    w.Show();
    // The second Show adds nothing: the list holds just the pair 0, 0 that one starting fade-in
    // writes.
    w.Show();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.IsShown());
    EXPECT_EQ(w.opens, 1);
    EXPECT_EQ(alphas, (Alphas{0, 0}));
    // After a hide the next show fades in again.
    w.Hide();
    EXPECT_FALSE(w.isVisible());
    w.Show();
    EXPECT_EQ(alphas, (Alphas{0, 0, 0, 0}));
    EXPECT_EQ(w.opens, 1);
}

TEST_F(WindowFadeTest, FadingWindowShownByAnyPathFadesInAsItOpens) {
    TestFadingWindow w;
    watched = &w;
    w.show();
    EXPECT_TRUE(w.IsShown());
    EXPECT_EQ(alphas, (Alphas{0, 0}));
    EXPECT_NE(ZbExWinMng::RunningAnimator(&w), nullptr);
    EXPECT_EQ(w.opens, 1);
}

TEST_F(WindowFadeTest, FadingWindowFadesOutOnCloseThenClosesForGood) {
    TestFadingWindow w;
    watched = &w;
    w.Show();
    // Finishes the fade-in, so that after the clear the list holds the fade-out alone.
    Step(&w, 1000);
    alphas.clear();
    EXPECT_FALSE(w.close()); // cancelled: the fade runs
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.IsShown());
    EXPECT_EQ(w.cancelAsks, 1);
    EXPECT_EQ(w.closes, 0);
    // The end of the fade closes the window a second time. That is why CancelClose has been asked
    // twice, and why the Close override runs only now.
    Step(&w, 1000);
    EXPECT_EQ(alphas, (Alphas{1, 0}));
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.IsClosed());
    EXPECT_EQ(w.cancelAsks, 2);
    EXPECT_EQ(w.closes, 1);
}

TEST_F(WindowFadeTest, FadingWindowCloseRulesWithoutAFade) {
    {
        SCOPED_TRACE("the subclass refuses");
        TestFadingWindow w;
        w.Show();
        const WindowTransparentAnimater* fadeIn = ZbExWinMng::RunningAnimator(&w);
        w.refuseClose = true;
        EXPECT_FALSE(w.close());
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.IsShown());
        EXPECT_EQ(ZbExWinMng::RunningAnimator(&w), fadeIn); // no fade-out
        EXPECT_FALSE(w.IsClosed());
    }
    {
        SCOPED_TRACE("the application is quitting");
        TestFadingWindow w;
        w.Show();
        // While the application quits, a close must go through at once: close() returns true and
        // no Step is needed.
        AppQuitting::SetQuitting(true);
        EXPECT_TRUE(w.close());
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(w.IsClosed());
        EXPECT_EQ(w.closes, 1);
        AppQuitting::SetQuitting(false);
    }
    {
        SCOPED_TRACE("never shown");
        TestFadingWindow w;
        EXPECT_TRUE(w.close());
        EXPECT_TRUE(w.IsClosed());
        EXPECT_EQ(ZbExWinMng::RunningCount(), 0);
    }
}

TEST_F(WindowFadeTest, AModalFadingWindowFadesOutOnClose) {
    TestFadingWindow w;
    watched = &w;
    bool fadingWhileModal = false;
    // Queued before ShowModal because that call blocks in its own event loop, where this lambda
    // then runs. The Step inside is needed to end the loop: timer ticks there read the fake clock,
    // which stands still by itself, so the fade would never finish.
    QTimer::singleShot(0, &w, [&] {
        EXPECT_TRUE(w.isModal());
        EXPECT_FALSE(w.close());
        fadingWhileModal = ZbExWinMng::RunningAnimator(&w) != nullptr && w.isVisible();
        Step(&w, 1000);
    });
    w.ShowModal();
    EXPECT_TRUE(fadingWhileModal);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.IsClosed());
    EXPECT_EQ(alphas, (Alphas{1, 0})); // shown without a fade-in
}

} // namespace
} // namespace kavio::test
