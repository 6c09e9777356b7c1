// The tab drag window, offscreen over a fake desktop: the bar under a point,
// insertion places, the live reorder over the source window, the hand-over at
// the release, the view modes with their pictures and size glides, and the
// end of a drag whose release never came.
#include "TabBarFixture.h"

#include "folderview/tabs/MivoTabDragging.h"
#include "folderview/tabs/ZbExWinMng.h"
#include "support/DevLogCapture.h"
#include "widgets/windows/WindowList.h"

#include <QtCore/QHash>
#include <QtTest/QTest>

namespace kavio::test {
namespace {

// Windows on the fake desktop (content rectangles in screen points):
//   w1 (100,100 600x300) the source bar at (10,5) of it;
//   w2 (400,200 600x300) a bar of the group;
//   w3 (300,150 200x200) a bar of another group only;
//   w4 (1000,600 200x200) two bars of the group.
class TabDraggingTest : public TabBarFixture {
public:
    void SetUp() override {
        TabBarFixture::SetUp();
        ZbExWinMng::SetAlphaSink([this](QWidget* w, double a) {
            if (w == drag.data()) alphas.push_back(a);
        });
        mouse->SetButtonDown(true);
        bar1 = BarIn(w1, "G", {10, 5});
        bar2 = BarIn(w2, "G", {10, 5});
        bar3 = BarIn(w3, "Other", {0, 0});
        bar4a = BarIn(w4, "g", {0, 0});
        bar4b = BarIn(w4, "G", {0, 40});
        rects = {{&w1, QRect(100, 100, 600, 300)},
                 {&w2, QRect(400, 200, 600, 300)},
                 {&w3, QRect(300, 150, 200, 200)},
                 {&w4, QRect(1000, 600, 200, 200)}};
        order = {&w3, &w2, &w1, &w4};
        bar1->SetDragWindowFactory([this](MivoTabBar&) -> MivoTabDragWindow* {
            auto* d = new MivoTabDragging();
            d->SetMouseState(mouse);
            d->SetDesktop({[this](QWidget* w) { return rects.value(w); }, [this] { return order; }});
            d->SetClock([this] { return nowUs; });
            drag = d;
            return d;
        });
        // Tabs A, B, C at 1, 122 and 243 of the source bar, A current.
        while (bar1->TabCount() < 3) bar1->InsertNewTab(false, -1);
        for (int i = 0; i < 3; ++i) bar1->At(i)->Title = QString(QChar('A' + i));
        bar1->Paint();
        for (TestBar* b : {bar2, bar4a, bar4b}) b->Paint();
        events.clear();
    }
    void TearDown() override {
        if (drag) delete drag.data();
        ZbExWinMng::SetAlphaSink(nullptr);
    }

    TestBar* BarIn(QWidget& window, const char* group, QPoint at) {
        std::unique_ptr<TestBar> made = MakeBar<TestBar>();
        made->TabGroup = QString::fromLatin1(group);
        made->setParent(&window);
        made->move(at);
        return made.release();
    }

    // Screen point of a point of the source bar.
    static QPoint OnBar1(int x, int y = 10) { return {110 + x, 105 + y}; }

    void Send(QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons) {
        mouse->SetPosition({global.x(), global.y()});
        const QPointF local = QPointF(global - QPoint(110, 105));
        QMouseEvent event(type, local, QPointF(global), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(bar1, &event);
    }
    void MoveTo(QPoint global) { Send(QEvent::MouseMove, global, Qt::NoButton, Qt::LeftButton); }
    void ReleaseAt(QPoint global) {
        mouse->SetButtonDown(false);
        Send(QEvent::MouseButtonRelease, global, Qt::LeftButton, Qt::NoButton);
    }
    // Presses on tab B and pulls it 10 points right: the drag window starts.
    void StartDragOfB() {
        Send(QEvent::MouseButtonPress, OnBar1(162), Qt::LeftButton, Qt::LeftButton);
        MoveTo(OnBar1(172));
        ASSERT_TRUE(drag);
        ASSERT_EQ(drag->TargetItem(), bar1->At(1));
        events.clear();
    }
    bool DragWindowGone() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return drag.isNull();
    }
    // Lets the size glides run for ms on the fake clock.
    void Glide(double ms) {
        nowUs += ms * 1000.0;
        drag->TWC()->Event_Action();
    }

    QWidget w1, w2, w3, w4;
    TestBar *bar1 = nullptr, *bar2 = nullptr, *bar3 = nullptr, *bar4a = nullptr, *bar4b = nullptr;
    QHash<QWidget*, QRect> rects;
    QList<QWidget*> order;
    std::shared_ptr<ScriptedMouseState> mouse = std::make_shared<ScriptedMouseState>();
    QPointer<MivoTabDragging> drag;
    std::vector<double> alphas;
};

TEST_F(TabDraggingTest, StartsExactlyOverTheTabAtAlmostFullAlphaOutsideTheWindowList) {
    StartDragOfB();
    // Mouse at 282 = 100 + 10 + 122 (the tab's left) + 50.
    EXPECT_EQ(drag->PLocal().x, 50);
    EXPECT_EQ(drag->PLocal().y, 10);
    EXPECT_EQ(drag->geometry(), QRect(232, 105, 120, bar1->At(1)->Height));
    EXPECT_TRUE(drag->isVisible());
    EXPECT_EQ(alphas, std::vector<double>{0.92});
    EXPECT_TRUE(WindowList::IsIgnored(drag));
    EXPECT_FALSE(WindowList::FrontToBack().contains(drag.data()));
    EXPECT_EQ(drag->LastViewMode(), 1);
    EXPECT_EQ(drag->Backdrop(), drag->TabImg());
    EXPECT_EQ(drag->TabImg()->Image().size(), QSize(120, bar1->At(1)->Height));
    EXPECT_FALSE(bar1->At(1)->Visible);
    EXPECT_TRUE(drag->TimerCheckCursor().isActive());
}

TEST_F(TabDraggingTest, TheBarUnderAPointIsTheFrontWindowsOfTheGroup) {
    StartDragOfB();
    const QList<QWidget*> standard = order;
    struct Case {
        const char* label;
        QPoint p;
        QList<QWidget*> order;
        MivoTabBar* want;
    };
    const std::vector<Case> cases = {
        {"under a window of another group: skipped, not covering", {350, 160}, standard, bar1},
        {"two windows of the group: the front one", {450, 250}, standard, bar2},
        {"the same point, the other order", {450, 250}, {&w1, &w2, &w3, &w4}, bar1},
        {"a window not in the list does not count", {450, 250}, {&w3, &w1, &w4}, bar1},
        {"right and bottom edges are inside", {700, 199}, standard, bar1},
        {"left and top edges are inside", {100, 100}, standard, bar1},
        {"one past the right edge", {701, 199}, standard, nullptr},
        {"two bars in one window: the later one", {1100, 700}, standard, bar4b},
        {"over no window", {50, 50}, standard, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        order = c.order;
        EXPECT_EQ(drag->TabBarForPoint(c.p.x(), c.p.y()), c.want);
    }
}

TEST_F(TabDraggingTest, ReordersLiveOverTheSourceWindowAndKeepsTheOrderAtRelease) {
    DevLogCapture log;
    StartDragOfB();
    // Over C's place: B moves there at once.
    MoveTo(OnBar1(300));
    EXPECT_EQ(events, QStringList{"Reordered B 1>2"});
    EXPECT_EQ(bar1->At(2)->Title, "B");
    // Right of the last tab: the bar's count, which names no tab to move to.
    MoveTo(OnBar1(560));
    // Anywhere over the source window counts, not only the bar.
    MoveTo(QPoint(560 + 110, 190));
    EXPECT_EQ(events, QStringList{"Reordered B 1>2"});
    ReleaseAt(QPoint(560 + 110, 190));
    EXPECT_TRUE(log.WaitFor("MivoTabDragging|Uped"));
    EXPECT_EQ(log.CountOf("MivoTabDragging|Moved:1 -> 2"), 1);
    EXPECT_EQ(log.CountOf("MivoTabDragging|Moved:2 -> 3"), 2);
    EXPECT_EQ(events, QStringList{"Reordered B 1>2"}); // no tear-off
    EXPECT_TRUE(bar1->At(2)->Visible);
    EXPECT_EQ(bar1->DragMode(), MivoTabBar::kDragNone);
    EXPECT_TRUE(DragWindowGone());
}

TEST_F(TabDraggingTest, ReleaseOverAnotherWindowOfTheGroupHandsTheTabToItsBar) {
    StartDragOfB();
    // Over w2 only, right of bar2's last tab: the insertion place is its count.
    MoveTo(QPoint(900, 450));
    EXPECT_EQ(drag->LastViewMode(), 1);
    EXPECT_TRUE(events.isEmpty()); // the other bar makes no room
    ReleaseAt(QPoint(900, 450));
    EXPECT_EQ(events, QStringList{QStringLiteral("Tearoff B 1>bar %1").arg(bar2->TabCount())});
    // Over its first tab: index 0.
    events.clear();
    mouse->SetButtonDown(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    StartDragOfB();
    ReleaseAt(QPoint(400 + 10 + 30, 450));
    EXPECT_EQ(events, QStringList{"Tearoff B 1>bar 0"});
}

TEST_F(TabDraggingTest, AwayFromEveryWindowTheContentShowsAndTheReleaseTearsOffToNone) {
    StartDragOfB();
    const int th = bar1->At(1)->Height;
    MoveTo(QPoint(50, 50));
    EXPECT_EQ(drag->LastViewMode(), 2);
    EXPECT_EQ(drag->pos(), QPoint(0, 40));
    // The tab above a blank 256 x 256 picture framed in grey; right of the
    // 120-point tab the window is clear.
    const QImage comp = drag->Backdrop()->Image();
    ASSERT_EQ(comp.size(), QSize(256, 256 + th));
    EXPECT_EQ(comp.pixelColor(60, th / 2), drag->TabImg()->Image().pixelColor(60, th / 2));
    EXPECT_EQ(comp.pixelColor(200, th / 2).alpha(), 0);
    EXPECT_EQ(comp.pixelColor(0, th), QColor(0xAA, 0xAA, 0xAA));
    EXPECT_EQ(comp.pixelColor(255, th + 255), QColor(0xAA, 0xAA, 0xAA));
    EXPECT_EQ(comp.pixelColor(128, th + 128), QColor(Qt::white));
    // It grows from its corner over 500 ms, easing out.
    EXPECT_EQ(drag->size(), QSize(120, th));
    Glide(250);
    EXPECT_EQ(drag->width(), 120 + int((256 - 120) * 0.75));
    Glide(250);
    EXPECT_EQ(drag->size(), QSize(256, 256 + th));
    EXPECT_EQ(drag->pos(), QPoint(0, 40));

    // Back over the source window: the tab size again.
    MoveTo(OnBar1(172));
    EXPECT_EQ(drag->LastViewMode(), 1);
    Glide(500);
    EXPECT_EQ(drag->size(), QSize(120, th));
    EXPECT_EQ(drag->Backdrop()->Image().size(), QSize(256, 256 + th)); // not replaced

    // A change during a running resize restarts the same two glides from
    // where the window is.
    MoveTo(QPoint(50, 50));
    Glide(250);
    const int halfway = drag->width();
    MoveTo(OnBar1(172));
    EXPECT_EQ(drag->TWC()->Count(), 2);
    EXPECT_EQ(drag->width(), halfway);
    Glide(250);
    EXPECT_EQ(drag->width(), int(halfway - (halfway - 120) * 0.75));
    Glide(250);
    EXPECT_EQ(drag->size(), QSize(120, th));

    MoveTo(QPoint(50, 50));
    ReleaseAt(QPoint(50, 50));
    EXPECT_EQ(events, QStringList{"Tearoff B 1>nil 0"});
    EXPECT_TRUE(DragWindowGone());
}

TEST_F(TabDraggingTest, TheContentPictureIsTheThumbnailElseTheIconCentred) {
    Picture icon = PictureObject::FromImage([] {
        QImage red(40, 20, QImage::Format_ARGB32_Premultiplied);
        red.fill(Qt::red);
        return red;
    }());
    bar1->At(1)->Icon = icon;
    StartDragOfB();
    const QImage cont = drag->ContThumbImg()->Image();
    ASSERT_EQ(cont.size(), QSize(256, 256));
    EXPECT_EQ(cont.pixelColor(108, 118), QColor(Qt::red));
    EXPECT_EQ(cont.pixelColor(147, 137), QColor(Qt::red));
    EXPECT_EQ(cont.pixelColor(107, 118), QColor(Qt::white));
    EXPECT_EQ(cont.pixelColor(148, 138), QColor(Qt::white));
    ReleaseAt(OnBar1(172));

    bar1->At(1)->Thumbnail = icon;
    mouse->SetButtonDown(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    StartDragOfB();
    EXPECT_EQ(drag->ContThumbImg(), icon);
}

TEST_F(TabDraggingTest, AReleaseRightAfterTheStartStillMovesFirst) {
    DevLogCapture log;
    StartDragOfB();
    ReleaseAt(OnBar1(172));
    EXPECT_TRUE(log.WaitFor("MivoTabDragging|Uped"));
    const QStringList rows = log.Rows().filter("MivoTabDragging|");
    EXPECT_EQ(rows, QStringList({"MivoTabDragging|Moved:1 -> 1", "MivoTabDragging|Uped"}));
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(TabDraggingTest, AButtonFoundUpWithoutAReleaseEndsTheDragAndTheBarShowsItsTab) {
    StartDragOfB();
    MoveTo(QPoint(50, 50));
    // The release went elsewhere: only the poll can tell.
    mouse->SetButtonDown(false);
    ASSERT_TRUE(WaitUntil([this] { return !events.isEmpty(); }, 2000));
    EXPECT_EQ(events, QStringList{"Tearoff B 1>nil 0"});
    EXPECT_TRUE(bar1->At(1)->Visible);
    EXPECT_EQ(bar1->DragMode(), MivoTabBar::kDragNone);
    EXPECT_TRUE(DragWindowGone());
}

TEST_F(TabDraggingTest, ASourceBarDestroyedMidDragEndsItQuietly) {
    StartDragOfB();
    delete bar1;
    bar1 = nullptr;
    mouse->SetButtonDown(false);
    EXPECT_TRUE(WaitUntil([this] { return DragWindowGone(); }, 2000));
    EXPECT_TRUE(events.isEmpty());
}

} // namespace
} // namespace kavio::test
