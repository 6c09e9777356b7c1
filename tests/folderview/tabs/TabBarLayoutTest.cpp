// The tab bar's layout: places and widths of tabs and system items, glides on
// the fake clock (slowed by Alt), and hit testing.
#include "TabBarFixture.h"

#include "widgets/tween/MivoTween.h"

namespace kavio::test {
namespace {

// Reads the bar's layout as plain lists, so one comparison covers every tab. The numbers follow
// from a 120 pixel tab, a one pixel gap and a 20 pixel add-tab button.
class TabBarLayoutTest : public TabBarFixture {
public:
    // Left is the place a tab is laid out at and changes at once; PhysicalLeft is where it is
    // drawn and trails behind during a glide.
    std::vector<int> Lefts() const {
        std::vector<int> out;
        for (const MivoTabItemRef& t : bar->GetTabArr()) out.push_back(t->Left);
        return out;
    }
    std::vector<int> Widths() const {
        std::vector<int> out;
        for (const MivoTabItemRef& t : bar->GetTabArr()) out.push_back(t->Width);
        return out;
    }
    // Glides are looked up by item and property name. Callers use the result directly, so a layout
    // must have started the glide first.
    MivoTweenRef GlideOf(MivoTabItem* item) {
        return bar->TweenContainer()->TweenFor(item, QStringLiteral("PhysicalLeft"));
    }
};

TEST_F(TabBarLayoutTest, OneTabInSixHundredPixels) {
    Tabs(1);
    EXPECT_EQ(Lefts(), std::vector<int>{1});
    EXPECT_EQ(Widths(), std::vector<int>{120});
    // The tab's 1 + 120 plus the one pixel gap.
    EXPECT_EQ(bar->AddTab()->Left, 122);
    EXPECT_EQ(bar->AddTab()->Width, 20);
    // Heights follow the bar, less the separator's three pixels.
    EXPECT_EQ(bar->At(0)->Height, 20);
    EXPECT_EQ(bar->At(0)->IconSize, 16);
    EXPECT_EQ(bar->AddTab()->Height, 20);
    EXPECT_TRUE(bar->At(0)->IsSelected);
    EXPECT_FALSE(bar->AddTab()->IsSelected);
}

TEST_F(TabBarLayoutTest, ThreeTabsInThreeHundredPixels) {
    bar = MakeBar(300);
    Tabs(3, 0);
    // The selected tab advances by its full 121 pixels and the other two share the rest at 79
    // each: 1, 122, 201, then 280 for the button. Tab 1 is still 120 wide and so runs under tab 2,
    // while tab 2 is cut to 279 - 201 = 78.
    EXPECT_EQ(Lefts(), (std::vector<int>{1, 122, 201}));
    EXPECT_EQ(Widths(), (std::vector<int>{120, 120, 78})); // nothing past 300 - 21
    EXPECT_EQ(bar->AddTab()->Left, 280);

    bar->ChangeTab(1);
    bar->Paint();
    // With tab 1 selected the wide step comes second: 1 + 79 = 80, then 80 + 121 = 201.
    EXPECT_EQ(Lefts(), (std::vector<int>{1, 80, 201}));
    EXPECT_FALSE(bar->At(0)->IsSelected);
    EXPECT_TRUE(bar->At(1)->IsSelected);
}

TEST_F(TabBarLayoutTest, FiveTabsInSixHundredPixels) {
    Tabs(5, 2);
    // Four unselected steps of 114 and one selected step of 121 put the button at 1 + 456 + 121 =
    // 578. The last tab is cut at 600 - 21 = 579, hence its width of 115.
    EXPECT_EQ(Lefts(), (std::vector<int>{1, 115, 229, 350, 464}));
    EXPECT_EQ(Widths(), (std::vector<int>{120, 120, 120, 120, 115}));
    EXPECT_EQ(bar->AddTab()->Left, 578);
}

TEST_F(TabBarLayoutTest, ManyTabsInANarrowBarNeverRunLeftOfItsStart) {
    bar = MakeBar(100);
    Tabs(8, 7);
    // Unselected tabs advance by one pixel each, the selected one by its width.
    EXPECT_EQ(Lefts(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // The selected tab at 8 still takes 121 pixels, so the button lands beyond the 100 pixel bar
    // instead of the tabs being pushed left.
    EXPECT_EQ(bar->AddTab()->Left, 129);
}

TEST_F(TabBarLayoutTest, HiddenSystemItemTakesRoomButIsNeverHit) {
    bar->AddTab()->Visible = false;
    Tabs(5, 2);
    EXPECT_EQ(Lefts(), (std::vector<int>{1, 115, 229, 350, 464}));
    EXPECT_EQ(bar->SysTabIndexAtPoint(585), -1);
    EXPECT_EQ(bar->TabAtPoint(585), nullptr);
    bar->AddTab()->Visible = true;
    EXPECT_EQ(bar->SysTabIndexAtPoint(578), 0);
    // The right edge counts as a hit: 578 + 20 = 598.
    EXPECT_EQ(bar->SysTabIndexAtPoint(598), 0);
    EXPECT_EQ(bar->TabAtPoint(585), bar->AddTab());
    // Hidden tabs are hit like visible ones.
    bar->At(4)->Visible = false;
    EXPECT_EQ(bar->TabIndexAtPoint(500, false), 4);
}

TEST_F(TabBarLayoutTest, GlidesTakeTwiceTheDistancePlusOneMillisecond) {
    Tabs(1);
    // The button has to rest at 122 first, since the length of its next glide is measured from
    // where it is drawn.
    FinishGlides();
    EXPECT_EQ(bar->At(0)->PhysicalLeft, 1);
    EXPECT_FALSE(bar->TweenContainer()->isActive());

    // A tab appended at the end glides in from x 0.
    bar->InsertNewTab(true, -1);
    MivoTabItem* added = bar->At(1);
    bar->Paint();
    EXPECT_EQ(added->Left, 122);
    EXPECT_EQ(added->PhysicalLeft, 0);
    EXPECT_DOUBLE_EQ(GlideOf(added)->DurationMiliSec, 2 * 122 + 1);
    EXPECT_DOUBLE_EQ(GlideOf(bar->AddTab())->DurationMiliSec, 2 * (243 - 122) + 1);
    EXPECT_TRUE(bar->TweenContainer()->isActive());
    EXPECT_EQ(bar->TweenContainer()->interval(), 50);

    // Half-way it has come more than half the way (easing out); at the end
    // it stands at its place and the timer is off.
    nowUs += 122.5 * 1000;
    // Called by hand because no event loop runs here to fire the timer.
    bar->TweenContainer()->Event_Action();
    EXPECT_GT(added->PhysicalLeft, 61);
    EXPECT_LT(added->PhysicalLeft, 122);
    // 245.5 ms have now passed in all, more than either glide's 245 or 243.
    nowUs += 123 * 1000;
    bar->TweenContainer()->Event_Action();
    EXPECT_EQ(added->PhysicalLeft, 122);
    EXPECT_EQ(bar->AddTab()->PhysicalLeft, 243);
    EXPECT_FALSE(bar->TweenContainer()->isActive());
    // Hit tests never wait for a glide: they use Left at once.
    bar->ChangeTab(0);
    bar->Paint();
    EXPECT_EQ(bar->TabIndexAtPoint(added->Left, false), 1);
}

TEST_F(TabBarLayoutTest, AltMakesEveryGlideFiveTimesSlower) {
    Tabs(1);
    FinishGlides();
    keys->SetModifiers(Qt::AltModifier);
    bar->InsertNewTab(true, -1);
    bar->Paint();
    // Alt lowers the speed from 0.5 to 0.1 pixels per millisecond, so 122 pixels take 1221 ms
    // instead of 245.
    EXPECT_DOUBLE_EQ(GlideOf(bar->At(1))->DurationMiliSec, 122 / 0.1 + 1);
    nowUs += 245 * 1000; // the normal glide's whole length
    bar->TweenContainer()->Event_Action();
    EXPECT_LT(bar->At(1)->PhysicalLeft, 122);
    // Brings the total to 1245 ms, just past the 1221 needed.
    nowUs += 1000 * 1000;
    bar->TweenContainer()->Event_Action();
    EXPECT_EQ(bar->At(1)->PhysicalLeft, 122);
}

TEST_F(TabBarLayoutTest, NewLayoutDuringAGlideRestartsFromWhereTheTabIsDrawn) {
    bar = MakeBar(300);
    Tabs(3, 0);
    FinishGlides();
    bar->ChangeTab(1);
    bar->Paint(); // tab 1 glides from 122 to 80
    // The glide over 42 pixels lasts 85 ms, so after 20 ms the tab is surely between its two
    // places.
    nowUs += 20 * 1000;
    bar->TweenContainer()->Event_Action();
    const int drawnAt = bar->At(1)->PhysicalLeft;
    ASSERT_LT(drawnAt, 122);
    ASSERT_GT(drawnAt, 80);
    bar->ChangeTab(0);
    bar->Paint(); // back to 122
    const MivoTweenRef glide = GlideOf(bar->At(1));
    EXPECT_DOUBLE_EQ(glide->StartValue, drawnAt);
    // Only the distance still to cover counts: a tab drawn at 110 would need 2 * 12 + 1 = 25 ms.
    EXPECT_DOUBLE_EQ(glide->DurationMiliSec, 2 * (122 - drawnAt) + 1);
}

TEST_F(TabBarLayoutTest, HitTests) {
    bar = MakeBar(300);
    Tabs(3, 0); // tabs at 1 (120), 122 (120), 201 (78); button at 280
    const struct {
        const char* label;
        int x;
        bool forInsert;
        int index;
    } rows[] = {
        {"x 0, left of every tab", 0, false, -1},
        {"the first tab's left edge", 1, false, 0},
        {"overlap of tabs 1 and 2: the right one", 210, false, 2},
        {"tab 1 alone", 150, false, 1},
        {"the last tab's right edge", 279, false, 2},
        {"over the add-tab button", 285, false, -1},
        {"insertion: right of the selected tab counts as tab 1", 121, true, 1},
        {"insertion: tab 1 spans DefaultTabWidth left of tab 2", 100, true, 1},
        {"the same point without insertion: the selected tab", 100, false, 0},
        {"insertion: tab 2 keeps its own span", 240, true, 2},
        {"insertion: the selected tab itself", 60, true, 0},
    };
    // Tabs 1 and 2 overlap from 201 to 242, where a plain hit goes to tab 2. For insertion tab 1
    // instead reaches back to 201 - 120 = 81, so x 100 means tab 1 although the selected tab is
    // drawn there.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        EXPECT_EQ(bar->TabIndexAtPoint(r.x, r.forInsert), r.index);
    }
    EXPECT_EQ(bar->TabAtPoint(285), bar->AddTab());
    EXPECT_EQ(bar->TabAtPoint(302), nullptr);
}

TEST_F(TabBarLayoutTest, BackgroundHandlerReplacesOnlyTheFill) {
    Tabs(2, 0);
    // Tabs are painted at PhysicalLeft, so the pixels sampled below are only right once the glides
    // are over.
    FinishGlides();
    const QColor own(0x20, 0x80, 0x20);
    int asked = 0;
    bar->SetPaintBackgroundHandler([&](QPainter& g) {
        ++asked;
        // Covers the whole bar, separator rows included, so any other colour found later was
        // painted on top of it.
        g.fillRect(QRect(0, 0, 600, 23), own);
        return true;
    });
    QImage shot = bar->grab().toImage();
    EXPECT_GE(asked, 1);
    // x 590 is clear of both tabs and of the button, which ends at 263, so only the background
    // shows at this height.
    EXPECT_EQ(shot.pixelColor(590, 5), own);
    EXPECT_EQ(shot.pixelColor(60, 0), bar->At(0)->BorderColor);      // the tabs
    EXPECT_EQ(shot.pixelColor(230, 10), bar->At(1)->FillColor);
    EXPECT_EQ(shot.pixelColor(590, 20), bar->SepBar()->BarTopColor); // and the separator
    EXPECT_EQ(shot.pixelColor(590, 21), bar->SepBar()->BackgroundColor);

    // Returning false hands the fill back to the bar, which then uses its own BackgroundColor.
    bar->SetPaintBackgroundHandler([](QPainter&) { return false; });
    shot = bar->grab().toImage();
    EXPECT_EQ(shot.pixelColor(590, 5), bar->BackgroundColor);
}

} // namespace
} // namespace kavio::test
