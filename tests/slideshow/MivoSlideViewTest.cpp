// The slide view on a fake clock: a change during a transition first ends it
// (ImageChanged once), lengths of 0 or less keep the previous one, a missing
// file gives a plain slide, a small preview stands centred and unscaled, the
// view shows the blend of a transition half way and the slide itself at the
// end, the Option key closes the holding window, and a dissolve is made once
// when no transition is set.
#include "SlideViewSettle.h"
#include "core/input/KeyState.h"
#include "slideshow/MivoSlideView.h"
#include "slideshow/SlideTransitions.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"
#include "widgets/tween/MivoTween.h"
#include "widgets/tween/MivoTweenContainer.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

class SlideViewTest : public ::testing::Test {
public:
    void SetUp() override {
        view.resize(64, 48);
        view.SetClock([this] { return nowUs; });
        QObject::connect(&view, &MivoSlideView::ImageChanged, [this] { ++changes; });
    }

    // Moves the clock on and runs one tick of the view's animation.
    void Tick(double ms) {
        nowUs += ms * 1000;
        if (auto* tweener = view.findChild<MivoTweenContainer*>()) tweener->Event_Action();
    }

    static QColor ColourOf(const Picture& p, int x, int y) { return QColor::fromRgba(p->Image().pixel(x, y)); }

    test::ScopedXdgHome xdg;
    MivoSlideView view;
    double nowUs = 1'000'000;
    int changes = 0;
};

} // namespace

TEST_F(SlideViewTest, AChangeDuringATransitionFirstEndsIt) {
    view.BackgroundColor = Qt::red;
    view.OpenView();
    view.BackgroundColor = Qt::blue;
    view.ChangeImage(nullptr);
    EXPECT_TRUE(view.IsTransitioning());
    Tick(1000); // a third of 3 s, eased out
    EXPECT_NEAR(view.GetTime(), 1 - (2.0 / 3) * (2.0 / 3), 1e-9);
    EXPECT_EQ(changes, 0);

    view.BackgroundColor = Qt::green;
    view.ChangeImage(nullptr);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ColourOf(view.CurrentImage(), 0, 0), QColor(Qt::blue)); // the finished slide
    EXPECT_EQ(ColourOf(view.NextImage(), 0, 0), QColor(Qt::green));
    EXPECT_DOUBLE_EQ(view.GetTime(), 0);

    Tick(2999);
    EXPECT_EQ(changes, 1);
    Tick(1);
    EXPECT_EQ(changes, 2);
    EXPECT_DOUBLE_EQ(view.GetTime(), 1);
    EXPECT_EQ(view.CurrentImage(), view.NextImage());
    EXPECT_FALSE(view.findChild<MivoTweenContainer*>()->isActive()); // an idle view costs nothing
    // A change after the end raises nothing for the finished transition.
    view.ChangeImage(nullptr);
    EXPECT_EQ(changes, 2);
}

TEST_F(SlideViewTest, ALengthOfZeroOrLessKeepsThePreviousOne) {
    struct Step {
        double seconds;
        double expectedMs;
    };
    // 500 ms for a view that never ran a transition (the container's default).
    for (const Step s : {Step{0, 500}, Step{2, 2000}, Step{-1, 2000}, Step{0.25, 250}}) {
        view.TransitionLength = s.seconds;
        view.ChangeImage(nullptr);
        EXPECT_DOUBLE_EQ(view.TweenForTime()->DurationMiliSec, s.expectedMs) << s.seconds;
        Tick(s.expectedMs);
        EXPECT_FALSE(view.IsTransitioning()) << s.seconds;
    }
    EXPECT_EQ(changes, 4);
}

TEST_F(SlideViewTest, SlidesAreTheViewsSizeWithAPreviewCentredAndNeverEnlarged) {
    view.resize(100, 80);
    view.BackgroundColor = QColor(10, 20, 30);
    // No file: a plain slide.
    view.ChangeImage(nullptr);
    ASSERT_TRUE(view.NextImage());
    EXPECT_EQ(view.NextImage()->Image().size(), QSize(100, 80));
    EXPECT_EQ(ColourOf(view.NextImage(), 50, 40), QColor(10, 20, 30));

    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small.png"));
    ASSERT_TRUE(test::Filled(20, 10, Qt::red).save(small));
    view.ChangeImage(KavioFile::New(FolderItem(small)));
    ASSERT_TRUE(test::SettleSlideView(view));
    const Picture slide = view.NextImage();
    EXPECT_EQ(slide->Image().size(), QSize(100, 80));
    EXPECT_EQ(ColourOf(slide, 40, 35), QColor(Qt::red));
    EXPECT_EQ(ColourOf(slide, 59, 44), QColor(Qt::red));
    for (const QPoint outside : {QPoint(39, 40), QPoint(60, 40), QPoint(50, 34), QPoint(50, 45)})
        EXPECT_EQ(ColourOf(slide, outside.x(), outside.y()), QColor(10, 20, 30)) << outside.x() << "," << outside.y();

    // A file that is no picture: a plain slide too.
    const QString text = dir.filePath(QStringLiteral("note.txt"));
    ASSERT_TRUE(test::WriteAll(text, "not a picture"));
    view.ChangeImage(KavioFile::New(FolderItem(text)));
    ASSERT_TRUE(test::SettleSlideView(view));
    EXPECT_EQ(ColourOf(view.NextImage(), 50, 40), QColor(10, 20, 30));
}

TEST_F(SlideViewTest, TheViewShowsTheBlendHalfWayAndTheSlideAtTheEnd) {
    view.BackgroundColor = Qt::red;
    view.show();
    ASSERT_TRUE(view.CurrentImage()); // the open step ran with the show
    view.BackgroundColor = Qt::blue;
    view.ChangeImage(nullptr);
    view.setProperty("Time", 0.5);
    ASSERT_TRUE(test::SettleSlideView(view)); // the frame is drawn on the worker
    const QImage half = view.grab().toImage();
    for (const QPoint at : {QPoint(0, 0), QPoint(32, 24), QPoint(63, 47)})
        EXPECT_TRUE(test::Near(half.pixelColor(at), QColor(128, 0, 128), 1)) << half.pixelColor(at).name().toStdString();

    // A slide with a white top half: the frame at the end stands upright.
    Picture upright = PictureObject::Create(64, 48);
    upright->Image().fill(Qt::black);
    QPainter(&upright->Image()).fillRect(0, 0, 64, 24, Qt::white);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.jpg"));
    ASSERT_TRUE(test::WriteAll(path, "not decoded: the slide is offered"));
    const KavioFileRef file = KavioFile::New(FolderItem(path));
    view.OfferSlide(file, upright);
    view.ChangeImage(file);
    EXPECT_EQ(view.NextImage(), upright);
    view.setProperty("Time", 1.0);
    ASSERT_TRUE(test::SettleSlideView(view));
    const QImage end = view.grab().toImage();
    EXPECT_EQ(end.pixelColor(10, 5), QColor(Qt::white));
    EXPECT_EQ(end.pixelColor(10, 40), QColor(Qt::black));
    // An offered slide serves one change only.
    view.ChangeImage(file);
    ASSERT_TRUE(test::SettleSlideView(view));
    EXPECT_NE(view.NextImage(), upright);
}

TEST_F(SlideViewTest, TheOptionKeyClosesTheHoldingWindowAndTheChangeStillRuns) {
    QWidget window;
    auto* held = new MivoSlideView(&window);
    held->resize(40, 30);
    window.show();
    auto keys = std::make_shared<ScriptedKeyState>();
    held->SetKeyState(keys);
    held->ChangeImage(nullptr);
    EXPECT_TRUE(window.isVisible());
    keys->SetModifiers(Qt::AltModifier);
    held->ChangeImage(nullptr);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(held->IsTransitioning());
}

TEST_F(SlideViewTest, WithoutATransitionADissolveIsMadeOnceAndKept) {
    EXPECT_FALSE(view.Transition);
    view.ChangeImage(nullptr);
    const auto dissolve = std::dynamic_pointer_cast<ZbCIDissolveTransition>(view.Transition);
    ASSERT_TRUE(dissolve);
    view.ChangeImage(nullptr);
    EXPECT_EQ(view.Transition, dissolve);
    // A transition set by the holder is played as it is.
    const auto flash = std::make_shared<ZbCIFlashTransition>();
    view.Transition = flash;
    view.ChangeImage(nullptr);
    EXPECT_EQ(view.Transition, flash);
}
