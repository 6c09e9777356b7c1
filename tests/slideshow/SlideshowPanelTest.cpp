// The control panel on a fake mouse, clock and screen: hidden below the
// screen at first, in after a 1 px move, out after 3 s of rest outside it,
// kept while the mouse rests over it, a slide reversed half way, the left
// edge kept after a drag; its buttons follow the show (ends, marks of the
// current picture, an empty list) and its buttons and keys act on it.
#include "SlideshowFixture.h"

#include "core/geometry/ScreenSource.h"
#include "core/input/MouseState.h"
#include "folderview/tabs/DragableCanvas.h"

#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

using namespace kavio;

namespace {

// Screen 0: 1000 × 800, usable down to 760 (a panel along the bottom).
const Screens::Screen kScreen{{0, 0, 1000, 800}, {0, 0, 1000, 760}};

class SlideshowPanelTest : public test::SlideshowFixture {
public:
    void SetUp() override {
        SlideshowFixture::SetUp();
        Screens::SetSource(std::make_shared<Screens::FixedScreens>(std::vector<Screens::Screen>{kScreen}));
    }
    void TearDown() override {
        SlideshowFixture::TearDown();
        Screens::SetSource(nullptr);
    }

    // A panel on its own, bound to the show, on the fake mouse and clock.
    WinMivoSlideshowController* Panel(const MivoSlideshowRef& show) {
        auto* p = new WinMivoSlideshowController();
        owned.reset(p);
        p->TimerVisibleChecker()->stop(); // the checks are run by hand
        p->SetMouse(mouse);
        p->SetClock([this] { return nowUs; });
        p->Init(show);
        p->Show();
        return p;
    }
    // One check, `ms` later, with the mouse at (x, y).
    void Check(WinMivoSlideshowController* p, double ms, int x, int y) {
        nowUs += ms * 1000;
        mouse->SetPosition({x, y});
        p->TimerVisibleChecker_Action();
    }
    // The slide run to its end.
    void Slid(WinMivoSlideshowController* p) {
        nowUs += 600'000;
        p->TwCont()->Event_Action();
    }

    std::shared_ptr<ScriptedMouseState> mouse = std::make_shared<ScriptedMouseState>();
    double nowUs = 50'000'000;
    std::unique_ptr<WinMivoSlideshowController> owned;
};

constexpr int kHiddenTop = 820, kShownTop = 696, kLeft = 250;

} // namespace

TEST_F(SlideshowPanelTest, ItWaitsBelowTheScreenAndComesInAtTheFirstMove) {
    const MivoSlideshowRef show = Make(test::MadeUpFiles(3));
    WinMivoSlideshowController* p = Panel(show);
    EXPECT_EQ(p->pos(), QPoint(kLeft, kHiddenTop));
    EXPECT_EQ(p->PosOnVsible().y, kShownTop);
    // The mouse at (0, 0): no move seen.
    Check(p, 250, 0, 0);
    EXPECT_FALSE(p->Appeared());
    // One pixel along one axis.
    Check(p, 250, 1, 0);
    EXPECT_TRUE(p->Appeared());
    nowUs += 250'000;
    p->TwCont()->Event_Action();
    EXPECT_LT(p->y(), kHiddenTop);
    EXPECT_GT(p->y(), kShownTop);
    Slid(p);
    EXPECT_EQ(p->pos(), QPoint(kLeft, kShownTop));
    EXPECT_TRUE(p->isVisible());
}

TEST_F(SlideshowPanelTest, ItGoesAfterThreeSecondsOfRestOutsideAndStaysUnderARestingMouse) {
    const MivoSlideshowRef show = Make(test::MadeUpFiles(3));
    WinMivoSlideshowController* p = Panel(show);
    Check(p, 250, 10, 10);
    Slid(p);
    Check(p, 2399.999, 10, 10); // 2,999,999 µs after the move
    EXPECT_TRUE(p->Appeared());
    Check(p, 0.001, 10, 10);
    EXPECT_FALSE(p->Appeared());
    Slid(p);
    EXPECT_EQ(p->y(), kHiddenTop);
    EXPECT_FALSE(p->isVisible()); // out of sight is hidden

    // In again, then the mouse rests over the panel: it stays, however long.
    Check(p, 250, 20, 20);
    EXPECT_TRUE(p->isVisible());
    Slid(p);
    Check(p, 250, kLeft + 10, kShownTop + 10);
    Check(p, 60'000, kLeft + 10, kShownTop + 10);
    Check(p, 60'000, kLeft + 500, kShownTop + 64); // the corner counts as over it
    EXPECT_TRUE(p->Appeared());
    // Leaving it is a move: the rest starts again.
    Check(p, 250, 900, 100);
    Check(p, 2999, 900, 100);
    EXPECT_TRUE(p->Appeared());
}

TEST_F(SlideshowPanelTest, AMoveDuringTheSlideOutReversesIt) {
    const MivoSlideshowRef show = Make(test::MadeUpFiles(3));
    WinMivoSlideshowController* p = Panel(show);
    Check(p, 250, 10, 10);
    Slid(p);
    Check(p, 3000, 10, 10);
    nowUs += 300'000;
    p->TwCont()->Event_Action();
    const int half = p->y();
    EXPECT_GT(half, kShownTop);
    EXPECT_LT(half, kHiddenTop);
    Check(p, 0, 11, 10);
    EXPECT_TRUE(p->Appeared());
    nowUs += 1000;
    p->TwCont()->Event_Action();
    EXPECT_LE(p->y(), half); // from where it stood, upwards
    Slid(p);
    EXPECT_EQ(p->y(), kShownTop);
    EXPECT_TRUE(p->isVisible());
}

TEST_F(SlideshowPanelTest, ADragKeepsItsLeftEdgeThroughLaterSlides) {
    const MivoSlideshowRef show = Make(test::MadeUpFiles(3));
    WinMivoSlideshowController* p = Panel(show);
    Check(p, 250, 10, 10);
    Slid(p);
    DragableCanvas* back = p->CBack();
    QTest::mousePress(back, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(back, QPoint(45, 5));
    QTest::mouseRelease(back, Qt::LeftButton, {}, QPoint(45, 5));
    const int left = p->x();
    EXPECT_EQ(left, kLeft + 40);
    Check(p, 3000, 10, 10);
    Slid(p);
    Check(p, 250, 30, 30);
    Slid(p);
    EXPECT_EQ(p->pos(), QPoint(left, kShownTop));
}

TEST_F(SlideshowPanelTest, ButtonsFollowTheShow) {
    const MivoSlideshowRef show = Make(test::MadeUpFiles(3));
    auto* p = panel.data();
    show->GoAtIndex(0);
    EXPECT_FALSE(p->BGoPrev()->isEnabled());
    EXPECT_TRUE(p->BGoNext()->isEnabled());
    EXPECT_FALSE(p->BStop()->isChecked());
    // A mark set here shows again when the picture comes back.
    p->BPickup()->click();
    EXPECT_TRUE(show->Settings()->ItemStatus(nullptr)->IsPickedup);
    show->GoNext();
    EXPECT_FALSE(p->BPickup()->isChecked());
    p->BDelete()->click();
    show->GoNext();
    EXPECT_FALSE(p->BGoNext()->isEnabled());
    EXPECT_TRUE(p->BGoPrev()->isEnabled());
    EXPECT_FALSE(p->BDelete()->isChecked());
    show->GoAtIndex(0);
    EXPECT_TRUE(p->BPickup()->isChecked());
    EXPECT_FALSE(p->BDelete()->isChecked());
    show->GoAtIndex(1);
    EXPECT_TRUE(p->BDelete()->isChecked());
    show->Stop();
    EXPECT_TRUE(p->BStop()->isChecked());

    // An empty list: no marks to set.
    const MivoSlideshowRef empty = Make(test::MadeUpFiles(0));
    empty->Start();
    EXPECT_FALSE(panel->BPickup()->isEnabled());
    EXPECT_FALSE(panel->BDelete()->isEnabled());
    EXPECT_FALSE(panel->BGoPrev()->isEnabled());
    EXPECT_FALSE(panel->BGoNext()->isEnabled());
}

TEST_F(SlideshowPanelTest, ButtonsAndKeysActOnTheShow) {
    struct Act {
        const char* label;
        std::function<void(WinMivoSlideshowController&)> act;
        int64_t index;
        bool autoPlay;
        bool pickedUp;
        bool closing;
    };
    auto key = [](Qt::Key k) { return [k](WinMivoSlideshowController& p) { QTest::keyClick(&p, k); }; };
    const std::vector<Act> acts = {
        {"previous", [](auto& p) { p.BGoPrev()->click(); }, 0, true, false, false},
        {"next", [](auto& p) { p.BGoNext()->click(); }, 2, true, false, false},
        {"stop", [](auto& p) { p.BStop()->click(); }, 1, false, false, false},
        {"pick-up", [](auto& p) { p.BPickup()->click(); }, 1, true, true, false},
        {"quit", [](auto& p) { p.BClose()->click(); }, 1, true, false, true},
        {"left", key(Qt::Key_Left), 0, true, false, false},
        {"right", key(Qt::Key_Right), 2, true, false, false},
        {"a letter", key(Qt::Key_X), 2, true, false, false},
        {"Return, auto-play on", key(Qt::Key_Return), 1, false, false, false},
        {"Escape", key(Qt::Key_Escape), 1, true, false, true},
    };
    for (const Act& a : acts) {
        SCOPED_TRACE(a.label);
        const MivoSlideshowRef s = Make(test::MadeUpFiles(3));
        s->GoAtIndex(1);
        a.act(*panel);
        EXPECT_EQ(s->Settings()->ImageIndex, a.index);
        EXPECT_EQ(s->Settings()->IsAutoPlay, a.autoPlay);
        EXPECT_EQ(s->Settings()->ItemStatus(nullptr)->IsPickedup, a.pickedUp);
        EXPECT_EQ(s->ControlPanel() == nullptr, a.closing);
        s->Close();
        EndFades();
    }
    // Releasing the stop button switches auto-play on without a move;
    // Return with auto-play off switches it on and moves on.
    const MivoSlideshowRef s = Make(test::MadeUpFiles(3));
    panel->BStop()->click();
    panel->BStop()->click();
    EXPECT_TRUE(s->Settings()->IsAutoPlay);
    EXPECT_EQ(s->Settings()->ImageIndex, 0);
    s->Settings()->IsAutoPlay = false;
    EXPECT_TRUE(panel->Event_KeyDown(QString(QChar(13))));
    EXPECT_TRUE(s->Settings()->IsAutoPlay);
    EXPECT_EQ(s->Settings()->ImageIndex, 1);
    // Unbound, it takes no key.
    WinMivoSlideshowController loose;
    EXPECT_FALSE(loose.Event_KeyDown(QStringLiteral("a")));
}
