// A running show: moving through the play list with and without repeat (one
// table), closing on the real fading windows (the fade, the panel closed at
// once, the marks applied once after the fade, a second Close asking
// nothing, a refusing window keeping the show), and what the window does
// with pushes, keys, transitions and its auto-play timer.
#include "SlideshowFixture.h"

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "runtime/menus/MenuWindow.h"

#include <QtTest/QTest>

using namespace kavio;
using test::SlideshowFixture;

namespace {

// One row: a show of `count` files is put at `start`, `act` is run on it, and the index and the
// refreshes are compared.
struct Move {
    const char* label;
    int count;
    bool repeat;
    int64_t start;
    std::function<void(MivoSlideshow&)> act;
    int64_t expectedIndex;
    // Holds for the window and the panel alike, and asks only for at least one more refresh, not
    // for an exact number.
    bool refreshed;
};

} // namespace

TEST_F(SlideshowFixture, MovesFollowTheListAndTheRepeatSetting) {
    auto next = [](MivoSlideshow& s) { s.GoNext(); };
    auto prev = [](MivoSlideshow& s) { s.GoPrev(); };
    // The index is captured by value, since the returned function is stored in the table and
    // called long after this call has ended.
    auto at = [](int64_t i) { return [i](MivoSlideshow& s) { s.GoAtIndex(i); }; };
    const std::vector<Move> moves = {
        {"next in the middle", 3, false, 1, next, 2, true},
        {"next at the end", 3, false, 2, next, 2, false},
        {"next at the end, repeating", 3, true, 2, next, 0, true},
        {"prev at the start", 3, false, 0, prev, 0, false},
        {"prev at the start, repeating", 3, true, 0, prev, 2, true},
        {"prev from 1", 3, false, 1, prev, 0, true},
        {"one picture: next", 1, false, 0, next, 0, false},
        {"one picture: prev", 1, false, 0, prev, 0, false},
        {"one picture repeating: next", 1, true, 0, next, 0, true},
        {"one picture repeating: prev", 1, true, 0, prev, 0, true},
        {"at -1", 3, false, 1, at(-1), 1, false},
        {"at Count", 3, false, 1, at(3), 1, false},
        {"at 2", 3, false, 0, at(2), 2, true},
        {"empty list: next, repeating", 0, true, 0, next, 0, false},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.label);
        const MivoSlideshowRef s = Make(test::MadeUpFiles(m.count), m.repeat);
        s->Settings()->ImageIndex = m.start;
        // Making the show may already refresh its windows, so both counters are read just before
        // the move and only the growth counts.
        const int before = view->refreshes;
        const int panelBefore = panel->refreshes;
        m.act(*s);
        EXPECT_EQ(s->Settings()->ImageIndex, m.expectedIndex);
        // With one repeating picture the index goes from 0 to 0, as it does for a refused move;
        // only the refresh tells the two apart.
        EXPECT_EQ(view->refreshes > before, m.refreshed);
        EXPECT_EQ(panel->refreshes > panelBefore, m.refreshed);
        s->Close();
        EndFades();
    }
    // HasNext / HasPrev without repeat.
    const MivoSlideshowRef s = Make(test::MadeUpFiles(3));
    // Each entry is an index, then HasNext, then HasPrev. Index 5 lies past the three files:
    // nothing follows it, yet going back is still possible.
    const std::vector<std::tuple<int64_t, bool, bool>> ends = {{0, true, false}, {1, true, true}, {2, false, true}, {5, false, true}};
    for (const auto& [index, hasNext, hasPrev] : ends) {
        s->Settings()->ImageIndex = index;
        EXPECT_EQ(s->HasNext(), hasNext) << index;
        EXPECT_EQ(s->HasPrev(), hasPrev) << index;
    }
    // An index outside the list gives a null file rather than the nearest one, and so does index 0
    // of an empty list.
    s->Settings()->ImageIndex = 5;
    EXPECT_EQ(s->CurrentFile(), nullptr);
    EXPECT_EQ(Make(test::MadeUpFiles(0))->CurrentFile(), nullptr);
}

TEST_F(SlideshowFixture, ClosingFadesTheWindowClosesThePanelAtOnceAndFinishesOnceAfter) {
    // Each way acts on the window alone, so the show has to learn of the closing from its window.
    // The list holds one picture and does not repeat, so a tick of the timer finds no next picture
    // and closes too.
    const std::vector<std::pair<const char*, std::function<void(MivoSlideshow&, test::CountingView&)>>> ways = {
        {"Escape", [](MivoSlideshow&, test::CountingView& v) { QTest::keyClick(v.SlideView(), Qt::Key_Escape); }},
        {"a click", [](MivoSlideshow&, test::CountingView& v) { QTest::mouseClick(v.SlideView(), Qt::LeftButton); }},
        {"the timer at the end", [](MivoSlideshow&, test::CountingView& v) { v.TimerAutoPlay_Action(); }},
        {"the close box", [](MivoSlideshow&, test::CountingView& v) { v.close(); }},
    };
    for (const auto& [label, way] : ways) {
        SCOPED_TRACE(label);
        // A new prompter for each way starts the count of messages at zero. No answer is prepared,
        // so the question is cancelled and the shared picture stays on disk for the next way.
        auto prompter = std::make_shared<ScriptedPrompter>();
        ModMessage::ScopedPrompter scope(prompter);
        const MivoSlideshowRef s = Make(test::MadeUpFiles(1));
        s->Show();
        s->Settings()->ItemStatus(nullptr)->IsDeleted = true; // asks one question at the end
        QPointer<test::CountingView> v = view;
        QPointer<test::CountingPanel> p = panel;
        way(*s, *v);
        // The window fades out; the panel goes at once (fading too).
        ASSERT_TRUE(v);
        EXPECT_FALSE(v->IsShown()); // fading out
        // Not shown but not closed is the state during the fade. The show follows its window and
        // counts as closed only when the fade is over.
        EXPECT_FALSE(v->IsClosed());
        EXPECT_FALSE(s->IsClosed());
        EXPECT_EQ(s->ControlPanel(), nullptr);
        // The panel may be deleted, hidden or closed by now, and each of these will do. The null
        // test comes first because the other two read the panel.
        EXPECT_TRUE(!p || !p->IsShown() || p->IsClosed());
        // The fade clock moves only in EndFades, so handling the waiting events here must neither
        // end the fade nor finish the show.
        QCoreApplication::processEvents();
        EXPECT_FALSE(s->HasFinished());
        EXPECT_TRUE(prompter->Messages().empty());

        EndFades();
        EXPECT_TRUE(s->IsClosed());
        EXPECT_EQ(s->View(), nullptr);
        EXPECT_TRUE(s->HasFinished());
        EXPECT_EQ(prompter->Messages().size(), 1u);
        // Closed: Close answers true and asks nothing more.
        EXPECT_TRUE(s->Close());
        // If the second Close had queued another finish, it would run here and add a second
        // message.
        QCoreApplication::processEvents();
        EXPECT_EQ(prompter->Messages().size(), 1u);
        // Qt's processEvents leaves deferred deletions waiting, so they are sent by name; `v`
        // becomes null only once the window is really destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(v); // the window is gone
    }
}

TEST_F(SlideshowFixture, ARefusingWindowKeepsTheShow) {
    const MivoSlideshowRef s = Make(test::MadeUpFiles(2));
    view->refuse = true;
    EXPECT_FALSE(s->Close());
    EXPECT_EQ(s->View(), view.data());
    EXPECT_EQ(s->ControlPanel(), panel.data());
    EXPECT_FALSE(s->IsClosed());
    EXPECT_TRUE(view->IsShown());
    // TearDown closes every show, and a window that still refused would stay open there.
    view->refuse = false;
}

TEST_F(SlideshowFixture, TheWindowShowsEachNewFileObjectOnce) {
    const MivoSlideshowRef s = Make(test::MadeUpFiles(3));
    s->Show();
    MivoSlideView* v = view->SlideView();
    // The slide is made on a worker, so NextImage is read only after waiting for it. The view's
    // clock stands still meanwhile, which keeps the transition running.
    SettleView();
    EXPECT_TRUE(v->IsTransitioning());
    const Picture first = v->NextImage();
    // The same file object again, even with other settings: nothing.
    s->Settings()->BackgroundColor = Color{1, 2, 3};
    view->StatusChanged();
    EXPECT_EQ(v->NextImage(), first);
    // The settings reach the view with the next file.
    s->Settings()->EffectLength = 0.5;
    s->GoNext();
    SettleView();
    EXPECT_NE(v->NextImage(), first);
    EXPECT_DOUBLE_EQ(v->TransitionLength, 0.5);
    // This colour was set before the refresh that changed nothing; it arrives now, together with
    // the length, because the current file is a new object.
    EXPECT_EQ(v->BackgroundColor, QColor(1, 2, 3));
    EXPECT_EQ(v->Transition, s->Settings()->Transition());
}

TEST_F(SlideshowFixture, WithTheDefaultsSlidesChangeEverySixSeconds) {
    const MivoSlideshowRef s = Make(test::MadeUpFiles(3));
    s->Show();
    QTimer* timer = view->TimerAutoPlay();
    // TickView takes milliseconds and moves the clock in microseconds: 1,999,000 µs is one
    // millisecond short of the default 2 s effect, so the wait has not begun.
    TickView(1999);
    EXPECT_FALSE(timer->isActive());
    TickView(1); // the 2 s transition has ended
    ASSERT_TRUE(timer->isActive());
    // The default Interval of 4 s, in milliseconds. It is counted from the end of the transition,
    // so 2 s and 4 s make the six seconds.
    EXPECT_EQ(timer->interval(), 4000);
    EXPECT_TRUE(timer->isSingleShot());
    view->TimerAutoPlay_Action(); // 4 s later
    EXPECT_EQ(s->Settings()->ImageIndex, 1);
    // Auto-play off: the transition's end arms nothing, a tick does nothing.
    s->Stop();
    TickView(2000);
    // The timer armed for the first slide never ran out by itself, as its action was called by
    // hand, so this also shows that it has been stopped.
    EXPECT_FALSE(timer->isActive());
    view->TimerAutoPlay_Action();
    EXPECT_EQ(s->Settings()->ImageIndex, 1);
}

TEST_F(SlideshowFixture, KeysOfTheWindow) {
    // Each row starts at index 1 of three, so a step back gives 0, a step on gives 2, and 1 means
    // no move.
    struct Key {
        const char* label;
        int key;
        bool autoPlayBefore;
        int64_t expectedIndex;
        bool autoPlayAfter;
    };
    const std::vector<Key> keys = {
        {"left", Qt::Key_Left, true, 0, true},
        {"right", Qt::Key_Right, true, 2, true},
        {"up", Qt::Key_Up, true, 2, true},
        {"space", Qt::Key_Space, true, 2, true},
        {"a letter", Qt::Key_A, true, 2, true},
        {"Return with auto-play on", Qt::Key_Return, true, 1, false},
        {"Return with auto-play off", Qt::Key_Return, false, 2, true},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(k.label);
        const MivoSlideshowRef s = Make(test::MadeUpFiles(3));
        s->Settings()->ImageIndex = 1;
        s->Settings()->IsAutoPlay = k.autoPlayBefore;
        // The key goes to the slide view inside the window, which has to pass it on for the show
        // to react.
        QTest::keyClick(view->SlideView(), Qt::Key(k.key));
        EXPECT_EQ(s->Settings()->ImageIndex, k.expectedIndex);
        EXPECT_EQ(s->Settings()->IsAutoPlay, k.autoPlayAfter);
        s->Close();
        EndFades();
    }
    // A window that dropped its show takes no key.
    const MivoSlideshowRef s = Make(test::MadeUpFiles(3));
    QPointer<test::CountingView> v = view;
    s->Close();
    EndFades();
    // EndFades does not send the deferred deletions, so the window may or may not still exist
    // here.
    if (v) {
        EXPECT_FALSE(v->SlideView_KeyDown(QStringLiteral("a")));
    }
}

TEST_F(SlideshowFixture, TheLastSlideWithoutRepeatCloses) {
    const MivoSlideshowRef s = Make(test::MadeUpFiles(2));
    s->Show();
    // The action is called directly, with no transition run first: the first call goes from 0 to
    // 1, the second finds no next picture.
    view->TimerAutoPlay_Action();
    EXPECT_EQ(s->Settings()->ImageIndex, 1);
    view->TimerAutoPlay_Action();
    EXPECT_FALSE(view->IsShown()); // fading out
    EndFades();
    EXPECT_TRUE(s->IsClosed());
    // With repeat the list goes round instead.
    const MivoSlideshowRef r = Make(test::MadeUpFiles(2), true);
    r->Settings()->ImageIndex = 1;
    // Make has pointed `view` at the repeating show's window, so this tick no longer concerns the
    // closed show. One tick from the last index wraps to 0.
    view->TimerAutoPlay_Action();
    EXPECT_EQ(r->Settings()->ImageIndex, 0);
    EXPECT_FALSE(r->IsClosed());
}

TEST_F(SlideshowFixture, FullScreenJoinsTheMenusAndAWindowedShowDoesNot) {
    const MivoSlideshowRef windowed = Make(test::MadeUpFiles(1));
    windowed->Show();
    EXPECT_FALSE(view->isFullScreen());
    EXPECT_EQ(MenuWindow::Find(view), nullptr);
    const MivoSlideshowRef full = Make(test::MadeUpFiles(1));
    // Make switches full screen off, so it is switched on again before Show, which applies it.
    full->Settings()->IsFullScreen = true;
    full->Show();
    EXPECT_TRUE(view->isFullScreen());
    EXPECT_NE(MenuWindow::Find(view), nullptr);
}
