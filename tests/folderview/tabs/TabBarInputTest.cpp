// The tab bar's input: the press table (click, close box, add-tab button,
// drags handed to the drag window), hovering, and outside drags and drops.
#include "TabBarFixture.h"

#include "support/SyslogCapture.h"

#include <QtTest/QTest>

namespace kavio::test {
namespace {

// Items that write down the hover calls their bar routes to them.
class HoverItem : public MivoTabItem {
public:
    HoverItem(MivoTabBar* bar, QStringList& calls) : MivoTabItem(bar), calls_(calls) {}
    void MouseEnter(int64_t x, int64_t y) override {
        calls_ << QStringLiteral("enter %1 %2").arg(Title).arg(x);
        MivoTabItem::MouseEnter(x, y);
    }
    void MouseMove(int64_t x, int64_t y) override {
        calls_ << QStringLiteral("move %1 %2").arg(Title).arg(x);
        MivoTabItem::MouseMove(x, y);
    }
    void MouseExit(int64_t x, int64_t y) override {
        calls_ << QStringLiteral("exit %1").arg(Title);
        MivoTabItem::MouseExit(x, y);
    }

private:
    QStringList& calls_;
};

class HoverBar : public TestBar {
public:
    QStringList calls;

protected:
    MivoTabItemRef NewTabItem() override { return std::make_shared<HoverItem>(this, calls); }
};

// Three tabs at 1, 122 and 243 (each 120 wide), tab A selected; the add-tab
// button at 364.
class TabBarInputTest : public TabBarFixture {
public:
    void SetUp() override {
        TabBarFixture::SetUp();
        Tabs(3, 0);
        // As an owner does that takes outside drags.
        bar->setAcceptDrops(true);
    }
    static constexpr int kTitleB = 162, kCloseB = 128, kAddTab = 370;
};

TEST_F(TabBarInputTest, ClickSelectsAtRelease) {
    QTest::mousePress(bar.get(), Qt::LeftButton, {}, QPoint(kTitleB, 10));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(bar->DragMode(), MivoTabBar::kDragPressed);
    EXPECT_EQ(bar->DraggingTabItem(), bar->At(1));
    QTest::mouseRelease(bar.get(), Qt::LeftButton, {}, QPoint(kTitleB + 2, 12));
    EXPECT_EQ(events, QStringList{"Changed A>B"});
    EXPECT_EQ(bar->DragMode(), MivoTabBar::kDragNone);
    EXPECT_EQ(bar->DraggingTabItem(), nullptr);
    // Clicking the current tab raises nothing; a right click does nothing.
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, QPoint(kTitleB, 10));
    QTest::mouseClick(bar.get(), Qt::RightButton, {}, QPoint(30, 10));
    EXPECT_EQ(events, QStringList{"Changed A>B"});
    EXPECT_TRUE(dragsStarted.empty());
}

TEST_F(TabBarInputTest, CloseBoxRemovesOnlyWhenReleasedOnIt) {
    MivoTabItem* b = bar->At(1);
    int removedSignals = 0;
    QObject::connect(b, &MivoTabItem::Removed, [&] { ++removedSignals; });

    // Released elsewhere on the tab: nothing at all.
    QTest::mousePress(bar.get(), Qt::LeftButton, {}, QPoint(kCloseB, 8));
    EXPECT_EQ(bar->DragMode(), MivoTabBar::kDragItemHandled);
    Drag(kTitleB);
    QTest::mouseRelease(bar.get(), Qt::LeftButton, {}, QPoint(kTitleB, 10));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(bar->TabCount(), 3);
    EXPECT_TRUE(dragsStarted.empty()); // a close-box press never drags

    // Released on it: removed, never selected.
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, QPoint(kCloseB, 8));
    EXPECT_EQ(events, QStringList{"Removed B"});
    EXPECT_EQ(removedSignals, 1);
    EXPECT_EQ(Titles(), (QStringList{"A", "C"}));
    EXPECT_EQ(bar->CrIndex(), 0);
    // The bar was laid out again: C moved into B's place.
    EXPECT_EQ(bar->At(1)->Left, 122);

    // Refused by the owner: Removed is raised all the same.
    bar->SetTabRemovingHandler([](MivoTabItem*, int) { return true; });
    QObject::connect(bar->At(1), &MivoTabItem::Removed, [&] { ++removedSignals; });
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, QPoint(kCloseB, 8));
    EXPECT_EQ(bar->TabCount(), 2);
    EXPECT_EQ(removedSignals, 2);
}

TEST_F(TabBarInputTest, AddTabButtonAppendsAndSelectsAtPress) {
    Press(kAddTab);
    EXPECT_EQ(events, QStringList{"Added NewTab"});
    EXPECT_EQ(bar->TabCount(), 4);
    EXPECT_EQ(bar->CrIndex(), 3);
    Release(kAddTab);
    EXPECT_EQ(events, QStringList{"Added NewTab"});
    EXPECT_EQ(bar->CrIndex(), 3);
}

TEST_F(TabBarInputTest, PressBesideEveryItemIsRefused) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(590, 10), bar->mapToGlobal(QPointF(590, 10)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar.get(), &press);
    EXPECT_FALSE(press.isAccepted());
    EXPECT_EQ(bar->DragMode(), MivoTabBar::kDragNone);
    Release(590);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(TabBarInputTest, DragPastTheThresholdHandsTheTabToTheDragWindow) {
    MivoTabItem* b = bar->At(1);
    Press(kTitleB);
    Drag(kTitleB + 4, 14); // 4 pixels: still a click
    EXPECT_TRUE(dragsStarted.empty());
    Drag(kTitleB + 5);
    EXPECT_EQ(events, QStringList{"DragStarted B"});
    EXPECT_EQ(dragsStarted, std::vector<MivoTabItem*>{b});
    EXPECT_FALSE(b->Visible);
    EXPECT_EQ(bar->DragMode(), MivoTabBar::kDragDragging);
    Drag(kTitleB + 100);
    EXPECT_EQ(dragsStarted.size(), 1u);
    Release(kTitleB + 100);
    EXPECT_TRUE(b->Visible);
    EXPECT_EQ(events, QStringList{"DragStarted B"}); // no selection at the end of a drag
    EXPECT_EQ(bar->CrIndex(), 0);

    // After 250 ms already 3 pixels, but not 2.
    events.clear();
    Press(kTitleB);
    nowUs += 251'000;
    Drag(kTitleB, 12);
    EXPECT_TRUE(events.isEmpty());
    Drag(kTitleB - 3);
    EXPECT_EQ(events, QStringList{"DragStarted B"});
    Release(kTitleB - 3);
    EXPECT_TRUE(b->Visible);
}

TEST_F(TabBarInputTest, SeparatorLeavesNoGapWhileTheCurrentTabIsDragged) {
    MivoTabItem* a = bar->At(0);
    Press(40);
    Drag(60);
    ASSERT_FALSE(a->Visible);
    QImage shot = bar->grab().toImage();
    EXPECT_EQ(shot.pixelColor(60, 20), bar->SepBar()->BarTopColor);
    Release(60);
    shot = bar->grab().toImage();
    EXPECT_EQ(shot.pixelColor(60, 20), bar->SepBar()->BackgroundColor);
}

TEST_F(TabBarInputTest, DraggingTheAddTabButtonHidesItUntilRelease) {
    MivoTabItem* add = bar->AddTab();
    Press(kAddTab);
    Drag(kAddTab + 10);
    EXPECT_EQ(dragsStarted, std::vector<MivoTabItem*>{add});
    EXPECT_FALSE(add->Visible);
    Release(kAddTab + 10);
    EXPECT_TRUE(add->Visible);
    EXPECT_EQ(bar->TabCount(), 4); // the one tab its press made
}

TEST_F(TabBarInputTest, WithoutADragWindowTheDragIsLoggedAndStillEnds) {
    SyslogCapture log;
    bar->SetDragWindowFactory(nullptr);
    const MivoTabDragFactory before = RegisteredTabDragFactory();
    RegisterTabDragFactory(nullptr);
    Press(kTitleB);
    Drag(kTitleB + 20);
    EXPECT_EQ(log.CountOf(QStringLiteral("sender=MivoTabBar.MouseDrag,msg=No tab drag window")), 1);
    EXPECT_FALSE(bar->At(1)->Visible);
    Release(kTitleB + 20);
    EXPECT_TRUE(bar->At(1)->Visible);

    // The program's registered factory serves bars without their own.
    int made = 0;
    RegisterTabDragFactory([&](MivoTabBar&) -> MivoTabDragWindow* {
        ++made;
        windows.push_back(std::make_unique<FakeDragWindow>(dragsStarted));
        return windows.back().get();
    });
    Press(kTitleB);
    Drag(kTitleB + 20);
    Release(kTitleB + 20);
    RegisterTabDragFactory(before);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(dragsStarted.size(), 1u);
}

TEST_F(TabBarInputTest, HoverEntersAndExitsTabsOnly) {
    auto hoverBar = MakeBar<HoverBar>();
    HoverBar* h = hoverBar.get();
    bar = std::move(hoverBar);
    Tabs(3, 0);
    h->calls.clear();
    Hover(kCloseB, 8);
    EXPECT_TRUE(bar->At(1)->IsCloseBoxFocused());
    Hover(kTitleB);
    EXPECT_FALSE(bar->At(1)->IsCloseBoxFocused());
    Hover(260);
    Hover(kAddTab);
    Hover(kAddTab + 5);
    Hover(590);
    EXPECT_EQ(h->calls, (QStringList{"enter B 6", "move B 6", "move B 40", "exit B", "enter C 17", "move C 17",
                                     "exit C"}));
    // Hover state is kept while the pointer is off the bar's tabs.
    Hover(kCloseB, 8);
    Hover(kCloseB + 121, 8); // C's close box
    EXPECT_FALSE(bar->At(1)->IsCloseBoxFocused());
    EXPECT_TRUE(bar->At(2)->IsCloseBoxFocused());
}

TEST_F(TabBarInputTest, OutsideDragSelectsTheTabUnderItAfterHalfASecond) {
    DragEnter(30);
    nowUs += 500'000;
    DragOver(kTitleB);
    EXPECT_TRUE(events.isEmpty()); // not more than 500 ms yet
    nowUs += 1'000;
    DragOver(kTitleB);
    EXPECT_EQ(events, QStringList{"Changed A>B"});
    DragOver(280); // the time is not reset by the change
    DragOver(kAddTab);
    EXPECT_EQ(events, (QStringList{"Changed A>B", "Changed B>C"}));

    // Leaving and coming back starts the wait again.
    DragLeave();
    DragEnter(30);
    DragOver(30);
    EXPECT_EQ(bar->CrIndex(), 2);
    nowUs += 501'000;
    DragOver(30);
    EXPECT_EQ(bar->CrIndex(), 0);
}

TEST_F(TabBarInputTest, DropIsReportedWithTheTabUnderTheDrop) {
    mime.setData(QStringLiteral("text/uri-list"), "file:///tmp/a.png\r\n");
    // The tab comes from the drop's own position.
    EXPECT_TRUE(Drop(kTitleB));
    EXPECT_EQ(events, (QStringList{"Changed A>B", "Drop 1"}));
    events.clear();
    EXPECT_TRUE(Drop(kTitleB)); // already current: no change
    EXPECT_FALSE(Drop(kAddTab));
    EXPECT_FALSE(Drop(590));
    EXPECT_EQ(events, QStringList{"Drop 1"});
}

TEST_F(TabBarInputTest, OnlyRegisteredDragFormatsAreTaken) {
    bar->AcceptDragFormat(QStringLiteral("text/uri-list"));
    EXPECT_TRUE(bar->acceptDrops());
    mime.setText(QStringLiteral("words"));
    QDragEnterEvent refused(QPoint(30, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
    mime.setData(QStringLiteral("text/uri-list"), "file:///tmp/a.png\r\n");
    QDragEnterEvent taken(QPoint(30, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar.get(), &taken);
    EXPECT_TRUE(taken.isAccepted());
}

} // namespace
} // namespace kavio::test
