// The slide view on a fake clock: a change during a transition first ends it
// (ImageChanged once), lengths of 0 or less keep the previous one, a missing
// file gives a plain slide, a small preview stands centred and unscaled, the
// view shows the blend of a transition half way and the slide itself at the
// end, the Option key closes the holding window, and a dissolve is made once
// when no transition is set. The main thread never waits: a slide still
// being decoded leaves the change to return at once (a later change drops
// it), and a frame still being drawn leaves the tick to show the last one;
// every transition starts on the slide on screen and ends on the new one.
#include "SlideViewSettle.h"
#include "core/input/KeyState.h"
#include "slideshow/MivoSlideView.h"
#include "slideshow/SlideTransitions.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"
#include "widgets/tween/MivoTween.h"
#include "widgets/tween/MivoTweenContainer.h"

#include "slideshow/MivoSlideshowMng.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>
#include <atomic>
#include <condition_variable>
#include <mutex>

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

    // Sets the transition's time by hand. The animation's own timer stops
    // first: its ticks would put back the time of the test's clock while the
    // frame is drawn.
    void HoldTime(double t) {
        if (auto* tweener = view.findChild<MivoTweenContainer*>()) tweener->stop();
        view.setProperty("Time", t);
    }

    static QColor ColourOf(const Picture& p, int x, int y) { return QColor::fromRgba(p->Image().pixel(x, y)); }

    test::ScopedXdgHome xdg;
    MivoSlideView view;
    double nowUs = 1'000'000;
    int changes = 0;
};

// A door a worker waits at until the test opens it (at most 5 s, so that a
// wait on the main thread shows as a failure, not a hang).
class Gate {
public:
    void Pass() {
        std::unique_lock lock(mutex_);
        reached_ = true;
        reachedWake_.notify_all();
        open_.wait_for(lock, std::chrono::seconds(5), [this] { return opened_; });
        passed_ = true;
    }
    void Open() {
        const std::lock_guard lock(mutex_);
        opened_ = true;
        open_.notify_all();
    }
    // Whether a worker has come to the door (waits up to 5 s for one).
    bool AwaitReached() {
        std::unique_lock lock(mutex_);
        return reachedWake_.wait_for(lock, std::chrono::seconds(5), [this] { return reached_; });
    }
    bool Passed() const {
        const std::lock_guard lock(mutex_);
        return passed_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable open_, reachedWake_;
    bool opened_ = false, reached_ = false, passed_ = false;
};

// A picture file whose preview is one colour and, given a gate, is made
// only once the gate opens (a big picture's decode).
class SlowFile : public KavioFile {
public:
    SlowFile(const FolderItem& item, QColor colour, std::shared_ptr<Gate> gate)
        : KavioFile(item), colour_(colour), gate_(std::move(gate)) {}
    void PlotPreview(QPainter& g, int width, int height) override {
        if (gate_) gate_->Pass();
        g.fillRect(0, 0, width, height, colour_);
    }

private:
    QColor colour_;
    std::shared_ptr<Gate> gate_;
};

// A dissolve whose frames are drawn only once the gate opens.
class SlowDissolve : public ZbCIDissolveTransition {
public:
    explicit SlowDissolve(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
    // Both on the frame worker.
    void inputTime(double t) override {
        time_ = t;
        ZbCIDissolveTransition::inputTime(t);
    }
    CocoaLibMod::CIImageRef GetOutputCIImage() override {
        if (time_ > 0) gate_->Pass();
        return ZbCIDissolveTransition::GetOutputCIImage();
    }

private:
    std::shared_ptr<Gate> gate_;
    double time_ = 0;
};

} // namespace

TEST_F(SlideViewTest, AChangeToAnUndecodedPictureReturnsAtOnceAndALaterChangeDropsIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.jpg"));
    ASSERT_TRUE(test::WriteAll(path, "decoded by the fake"));
    auto gate = std::make_shared<Gate>();
    const KavioFileRef big = KavioFile::Make<SlowFile>(FolderItem(path), QColor(Qt::blue), gate);
    const KavioFileRef next = KavioFile::Make<SlowFile>(FolderItem(path), QColor(Qt::green), nullptr);
    int keys = 0;
    view.SetKeyDownHandler([&keys](const QString&) { return ++keys, true; });
    view.BackgroundColor = Qt::red;
    view.show();
    view.ChangeImage(big);
    // Back in the event loop while the picture is decoded on a worker: the
    // slide on screen stays, keys answer.
    EXPECT_FALSE(gate->Passed());
    EXPECT_TRUE(view.IsMakingSlide());
    EXPECT_FALSE(view.IsTransitioning());
    EXPECT_TRUE(gate->AwaitReached()) << "the decode runs on a worker";
    QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(keys, 2);
    EXPECT_EQ(view.grab().toImage().pixelColor(32, 24), QColor(Qt::red));
    // The user steps on: the decode under way is dropped when it ends.
    view.ChangeImage(next);
    gate->Open();
    // The next slide may be in before the dropped decode has ended.
    ASSERT_TRUE(test::WaitUntil([&] { return gate->Passed(); }));
    ASSERT_TRUE(test::SettleSlideView(view));
    ASSERT_TRUE(view.IsTransitioning());
    EXPECT_EQ(ColourOf(view.NextImage(), 32, 24), QColor(Qt::green));
    Tick(3000);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ColourOf(view.CurrentImage(), 32, 24), QColor(Qt::green));
    QCoreApplication::processEvents();
    EXPECT_EQ(ColourOf(view.CurrentImage(), 32, 24), QColor(Qt::green)) << "the blue slide never comes";
    EXPECT_FALSE(view.IsMakingSlide());

    // A slide offered while its change waits is taken at once.
    auto held = std::make_shared<Gate>();
    const KavioFileRef slow = KavioFile::Make<SlowFile>(FolderItem(path), QColor(Qt::yellow), held);
    view.ChangeImage(slow);
    EXPECT_TRUE(view.IsMakingSlide());
    Picture offered = PictureObject::Create(64, 48);
    offered->Image().fill(Qt::cyan);
    view.OfferSlide(slow, offered);
    EXPECT_FALSE(view.IsMakingSlide());
    EXPECT_TRUE(view.IsTransitioning());
    EXPECT_EQ(view.NextImage(), offered);
    held->Open();
    ASSERT_TRUE(test::SettleSlideView(view));
    EXPECT_EQ(view.NextImage(), offered);
}

TEST_F(SlideViewTest, ATickWhileAFrameIsDrawnShowsTheLastFrameWithoutWaiting) {
    auto gate = std::make_shared<Gate>();
    const auto slow = std::make_shared<SlowDissolve>(gate);
    view.BackgroundColor = Qt::red;
    view.show();
    view.BackgroundColor = Qt::blue;
    view.Transition = slow;
    view.ChangeImage(nullptr);
    ASSERT_TRUE(test::SettleSlideView(view)); // the frame at time 0: no wait there
    EXPECT_EQ(view.grab().toImage().pixelColor(32, 24), QColor(Qt::red));
    Tick(3000 * (1 - std::sqrt(0.5))); // half way
    EXPECT_TRUE(gate->AwaitReached()) << "the frame is drawn on the worker";
    // The main thread goes on: ticks and paints show the last finished frame.
    Tick(10);
    EXPECT_FALSE(gate->Passed());
    EXPECT_FALSE(view.IsFrameCurrent());
    EXPECT_EQ(view.grab().toImage().pixelColor(32, 24), QColor(Qt::red));
    gate->Open();
    ASSERT_TRUE(test::SettleSlideView(view));
    const QColor mid = view.grab().toImage().pixelColor(32, 24);
    EXPECT_TRUE(test::Near(mid, QColor(125, 0, 130), 8)) << mid.name().toStdString();
    Tick(3000);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(view.grab().toImage().pixelColor(32, 24), QColor(Qt::blue));
}

TEST_F(SlideViewTest, EveryTransitionStartsOnTheSlideOnScreenAndEndsOnTheNewOne) {
    // Two slides of many colours: a transition's frames differ from both.
    auto slide = [](int seed) {
        Picture p = PictureObject::Create(64, 48);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) p->Image().setPixel(x, y, qRgb((x * 4 + seed) % 256, (y * 5) % 256, seed));
        return p;
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.jpg"));
    ASSERT_TRUE(test::WriteAll(path, "not decoded: the slide is offered"));
    view.show();
    const QStringList names = MivoSlideshowMng::TransitionNames() << QStringLiteral("CIPageCurlTransition");
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const Picture from = slide(30), to = slide(200);
        const KavioFileRef a = KavioFile::New(FolderItem(path)), b = KavioFile::New(FolderItem(path));
        view.OfferSlide(a, from);
        view.ChangeImage(a);
        Tick(3000);
        ASSERT_EQ(view.CurrentImage(), from);
        view.Transition = MivoSlideshowMng::TransitionForName(name);
        view.OfferSlide(b, to);
        view.ChangeImage(b);
        // The first frame shown is the slide on screen, until the worker's
        // first frame has come.
        EXPECT_EQ(view.grab().toImage(), from->Image().convertToFormat(QImage::Format_RGB32));
        ASSERT_TRUE(test::SettleSlideView(view));
        Tick(1000);
        ASSERT_TRUE(test::SettleSlideView(view));
        EXPECT_NE(view.grab().toImage(), to->Image().convertToFormat(QImage::Format_RGB32)) << "a frame under way";
        Tick(2000);
        EXPECT_EQ(view.grab().toImage(), to->Image().convertToFormat(QImage::Format_RGB32));
    }
}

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
    HoldTime(0.5);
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
    HoldTime(1.0);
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
