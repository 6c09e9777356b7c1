// The toolbar's re-arrangement animation: 200 ms of linear steps every 30 ms
// over an injected clock.
#include "ToolBarFixture.h"

#include "folderview/toolbar/ToolBarAnimater.h"

using namespace kavio;
using namespace kavio::test;

namespace {

class ToolBarAnimaterTest : public ToolBarFixture {
protected:
    void SetUp() override {
        ToolBarFixture::SetUp();
        db = StoreOf({"A", "B"});
        db->SetClock([this] { return nowUs; });
        db->RegistView(&bar);
    }
    // The store goes before the base fixture is torn down and while the bar registered with it
    // still exists.
    void TearDown() override {
        db->Items.clear();
        db.reset();
        ToolBarFixture::TearDown();
    }
    // Moves the clock to `ms` after the start and takes one step.
    void StepAt(double ms) {
        // Counted from startUs, not from the previous step, so calls don't add up. A test that
        // starts a second animation has to move startUs first.
        nowUs = startUs + ms * 1000.0;
        db->Animater()->Event_Action();
    }

    double startUs = 5e6;
    // Must stay below startUs, whose value it starts from.
    double nowUs = startUs;
    TestBar bar;
    ToolBarDBRef db;
};

} // namespace

TEST_F(ToolBarAnimaterTest, AnItemMoving100PxPassesEvery15PercentAndClosesAtItsPlace) {
    const ToolBarItemRef a = db->Items[0];
    a->Left = 100; // to glide back to 0
    db->UpdateWithAnimation(&bar);
    ToolBarAnimater* anim = db->Animater();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->IsRunning());
    EXPECT_EQ(anim->Period(), 30);
    EXPECT_FALSE(db->ShouldOrderAuto) << "the store draws the animation's edges meanwhile";
    EXPECT_EQ(a->Left, 0) << "laid out at the finish until the first step draws";

    const int drawsBefore = bar.setImgCalls;
    for (int step = 1; step <= 6; ++step) {
        StepAt(30.0 * step);
        // 30 of 200 ms is 15 percent, so the item stands at 85 after the first step and at 10
        // after the sixth. The tolerance of 1 is for whole-pixel positions.
        EXPECT_NEAR(double(a->Left), 100.0 - 15.0 * step, 1.0) << "step " << step;
        EXPECT_TRUE(anim->IsRunning());
    }
    // Past the 200 ms, so the position stops at 0 instead of overshooting to -5.
    StepAt(210);
    EXPECT_EQ(a->Left, 0);
    EXPECT_EQ(db->Items[1]->Left, 52) << "an item that stays, stays";
    EXPECT_FALSE(anim->IsRunning());
    EXPECT_TRUE(db->ShouldOrderAuto);
    EXPECT_EQ(bar.setImgCalls - drawsBefore, 7) << "the bar is redrawn on every step";

    StepAt(240);
    EXPECT_EQ(bar.setImgCalls - drawsBefore, 7) << "a closed animation does nothing";
}

TEST_F(ToolBarAnimaterTest, ASecondAnimationGlidesOnFromWhereTheFirstLeftTheItems) {
    const ToolBarItemRef a = db->Items[0], b = db->Items[1];
    db->MoveItemAfter(a, b);
    db->UpdateWithAnimation(&bar);
    ToolBarAnimater* first = db->Animater();
    // Half-way, the two items cross: A goes from 0 to 52 and B from 52 to 0, so both stand at 26.
    StepAt(100);
    EXPECT_EQ(a->Left, 26);
    EXPECT_EQ(b->Left, 26);

    db->MoveItemBefore(a, b);
    db->UpdateWithAnimation(&bar);
    EXPECT_NE(db->Animater(), first);
    // The second animation began at the present clock time, 100 ms after the first, so StepAt has
    // to count from there. B then goes from 26 to 52 and passes 39.
    startUs = nowUs;
    StepAt(100);
    EXPECT_EQ(a->Left, 13) << "half-way from 26 back to 0";
    EXPECT_EQ(b->Left, 39);
    StepAt(200);
    EXPECT_EQ(Lefts(*db), (QList<int64_t>{0, 52}));
    EXPECT_FALSE(db->Animater()->IsRunning());
}

TEST_F(ToolBarAnimaterTest, ItemsAddedLaterKeepTheirPlaceAndRemovedOnesAreLeftAlone) {
    const ToolBarItemRef a = db->Items[0], b = db->Items[1];
    db->MoveItemAfter(a, b);
    db->UpdateWithAnimation(&bar);
    const ToolBarItemRef late = std::make_shared<ToolBarItemView>(KavioFile::New(Target("C")), FolderItem());
    late->Left = 500;
    db->Items.push_back(late);
    // B leaves the list after the layout has already put it at its finish, 0. The step moves only
    // A, to 26.
    std::erase(db->Items, b);
    StepAt(100);
    EXPECT_EQ(late->Left, 500);
    EXPECT_EQ(b->Left, 0) << "no longer visited: left where the layout put it";
    EXPECT_EQ(a->Left, 26);
}

TEST_F(ToolBarAnimaterTest, AnAnimationWithoutBarNeverStarts) {
    db->UpdateWithAnimation(nullptr);
    EXPECT_FALSE(db->Animater()->IsRunning());
    EXPECT_TRUE(db->ShouldOrderAuto);
    {
        // Destroyed at the end of the block while its animation runs. Later steps don't end that
        // animation, so Close has to, and automatic ordering comes back with it.
        TestBar gone;
        db->RegistView(&gone);
        db->UpdateWithAnimation(&gone);
        EXPECT_TRUE(db->Animater()->IsRunning());
    }
    StepAt(30);
    EXPECT_TRUE(db->Animater()->IsRunning()) << "a step for a bar that is gone does nothing";
    db->Animater()->Close();
    EXPECT_TRUE(db->ShouldOrderAuto);
}

TEST_F(ToolBarAnimaterTest, TheTimerDrivesTheStepsOnTheEventLoop) {
    db->SetClock(SystemClock());
    const ToolBarItemRef a = db->Items[0], b = db->Items[1];
    db->MoveItemAfter(a, b);
    const int drawsBefore = bar.setImgCalls;
    db->UpdateWithAnimation(&bar);
    ASSERT_TRUE(WaitUntil([&] { return !db->Animater()->IsRunning(); }, 5000));
    EXPECT_EQ(Lefts(*db), (QList<int64_t>{0, 52}));
    // Real time decides how many steps fit into the animation, so only a lower bound is checked.
    EXPECT_GE(bar.setImgCalls - drawsBefore, 2);
    EXPECT_TRUE(db->ShouldOrderAuto);
}
