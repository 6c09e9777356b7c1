// The slide-transition bench on real files, the real slide view and a fake
// clock: the order of the pictures shown, the blend half way, the crystal
// cells of the sub-filter, a press during a transition, Alt closing the
// window, thumbnails and the layout when the window grows; and the
// launcher's button that opens it.
#include "devtools/testbench/WinDebugSandBox_CoreImage.h"

#include "core/input/KeyState.h"
#include "devtools/WinDebugSandBox.h"
#include "devtools/testbench/TestBenches.h"
#include "runtime/OpenDialog.h"
#include "slideshow/MivoSlideView.h"
#include "slideshow/SlideViewSettle.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"
#include "widgets/tween/MivoTweenContainer.h"

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <cmath>
#include <set>

namespace kavio {
namespace {

class CoreImageBenchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        bench_ = WinDebugSandBox_CoreImage::Shared();
        bench_->SView()->SetClock([this] { return nowUs_; });
        bench_->SetKeyState(keys_);
        bench_->show();
        QObject::connect(bench_->SView(), &MivoSlideView::ImageChanged, [this] { ++changes_; });
    }
    void TearDown() override {
        delete WinDebugSandBox_CoreImage::Instance();
        delete WinDebugSandBox::Instance();
        WinDebugSandBox::SetOpener(QStringLiteral("CoreImage"), nullptr);
        WinDebugSandBox::SetOpener(QStringLiteral("CreateIcon"), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A picture file of the image, in the test's folder.
    QString Save(const QString& name, const QImage& image, const char* format) {
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(image.save(path, format)) << name.toStdString();
        return path;
    }
    // Chooses the file with the select button (1 or 2).
    void Select(int which, const QString& path) {
        OpenDialog::ScopedRunner choose([&](const OpenDialog& d) {
            EXPECT_TRUE(d.Filter.isEmpty());
            return FolderItem(path);
        });
        (which == 1 ? bench_->PushButton1() : bench_->PushButton2())->click();
    }
    // Moves the clock on and runs one step of the view's animation, once the
    // slide the view waits for has been made (on a worker).
    void Tick(double ms) {
        EXPECT_TRUE(test::SettleSlideView(*bench_->SView()));
        nowUs_ += ms * 1000;
        if (auto* tweener = bench_->SView()->findChild<MivoTweenContainer*>()) tweener->Event_Action();
    }
    // Presses "Change" and runs the transition to its end (3 s).
    void ChangeToEnd() {
        bench_->PushButton3()->click();
        Tick(3000);
    }
    // The view once its frame of the current time has been drawn (on a worker).
    QImage ViewShot() const {
        EXPECT_TRUE(test::SettleSlideView(*bench_->SView()));
        return bench_->SView()->grab().toImage();
    }
    QColor ViewCentre() const {
        const QImage shot = ViewShot();
        return shot.pixelColor(shot.width() / 2, shot.height() / 2);
    }
    // The slide view's time, eased out, after `ms` of 3000: half way in time
    // comes at 3000 * (1 - sqrt(0.5)) ms.
    static double HalfTimeMs() { return 3000 * (1 - std::sqrt(0.5)); }

    test::ScopedXdgHome xdg_;
    QTemporaryDir dir_;
    QPointer<WinDebugSandBox_CoreImage> bench_;
    std::shared_ptr<ScriptedKeyState> keys_ = std::make_shared<ScriptedKeyState>();
    double nowUs_ = 1'000'000;
    int changes_ = 0;
};

TEST_F(CoreImageBenchTest, ChangeBeforeAnyFileDissolvesToThePlainGreyView) {
    EXPECT_EQ(bench_->windowTitle(), QStringLiteral("CoreImage"));
    EXPECT_EQ(bench_->size(), QSize(743, 495));
    EXPECT_EQ(bench_->SView()->TransitionLength, 3.0);
    ChangeToEnd();
    EXPECT_EQ(changes_, 1);
    const QImage shot = ViewShot();
    ASSERT_EQ(shot.size(), QSize(515, 450));
    for (const QPoint p : {QPoint(0, 0), QPoint(257, 225), QPoint(514, 449)})
        EXPECT_TRUE(test::Near(shot.pixelColor(p), QColor(0x80, 0x80, 0x80), 0)) << p.x() << "," << p.y();
    // The dissolve made by the first press stays for the next.
    const auto transition = bench_->SView()->Transition;
    ASSERT_TRUE(transition);
    ChangeToEnd();
    EXPECT_EQ(bench_->SView()->Transition, transition);
}

TEST_F(CoreImageBenchTest, PressesShowTheSecondThenTheFirstByTurnsBlendingHalfWay) {
    Select(1, Save(QStringLiteral("red.jpg"), test::Filled(600, 500, Qt::red), "JPEG"));
    Select(2, Save(QStringLiteral("blue.jpg"), test::Filled(600, 500, Qt::blue), "JPEG"));
    ChangeToEnd();
    EXPECT_TRUE(test::Near(ViewCentre(), Qt::blue, 12));

    bench_->PushButton3()->click();
    Tick(HalfTimeMs());
    EXPECT_NEAR(bench_->SView()->GetTime(), 0.5, 1e-6);
    const QColor half = ViewCentre();
    EXPECT_TRUE(test::Near(half, QColor(128, 0, 128), 14)) << half.name().toStdString();
    Tick(3000);
    EXPECT_TRUE(test::Near(ViewCentre(), Qt::red, 12));

    ChangeToEnd();
    EXPECT_TRUE(test::Near(ViewCentre(), Qt::blue, 12));
    EXPECT_EQ(changes_, 3);
}

// The distinct colours along the middle row of a frame.
size_t RowColours(const QImage& frame) {
    std::set<QRgb> colours;
    for (int x = 0; x < frame.width(); ++x) colours.insert(frame.pixel(x, frame.height() / 2));
    return colours.size();
}

TEST_F(CoreImageBenchTest, TheSubFilterTurnsTheHalfWayFrameIntoFlatCellsAndLeavesTheEndsPlain) {
    // A picture whose every column differs: a smooth blend keeps that, the
    // crystal cells flatten it into a few runs.
    QImage ramp(515, 450, QImage::Format_RGB32);
    for (int y = 0; y < ramp.height(); ++y)
        for (int x = 0; x < ramp.width(); ++x) ramp.setPixel(x, y, qRgb(x / 2, 255 - x / 2, (x * 7) % 256));
    const QString rampPath = Save(QStringLiteral("ramp.png"), ramp, "PNG");
    Select(2, rampPath);
    bench_->CBSubFilter()->setChecked(true);
    bench_->PushButton3()->click();
    const QImage first = ViewShot();
    EXPECT_EQ(RowColours(first), 1u) << "the first frame is the plain grey slide";
    Tick(HalfTimeMs());
    const size_t cells = RowColours(ViewShot());
    Tick(3000);
    const QImage last = ViewShot();
    EXPECT_GT(RowColours(last), 200u) << "the last frame is the plain picture";
    EXPECT_EQ(last.pixelColor(100, 200), ramp.pixelColor(100, 200));
    EXPECT_LT(cells, 40u) << "flat cells half way";
    EXPECT_GE(cells, 3u);

    // Unchecked, the next press drops the sub-filter: a smooth blend.
    bench_->CBSubFilter()->setChecked(false);
    bench_->PushButton3()->click(); // to the first file: none, grey
    Tick(HalfTimeMs());
    EXPECT_GT(RowColours(ViewShot()), 200u);
    EXPECT_FALSE(bench_->SView()->Transition->SubFilter());
}

TEST_F(CoreImageBenchTest, APressDuringATransitionEndsItFirst) {
    Select(2, Save(QStringLiteral("blue.jpg"), test::Filled(600, 500, Qt::blue), "JPEG"));
    bench_->PushButton3()->click();
    Tick(500);
    EXPECT_EQ(changes_, 0);
    bench_->PushButton3()->click(); // to the first file: none chosen, grey
    EXPECT_EQ(changes_, 1) << "the running one ended at once";
    EXPECT_TRUE(test::Near(bench_->SView()->CurrentImage()->Image().pixelColor(257, 225), Qt::blue, 12));
    Tick(3000);
    EXPECT_EQ(changes_, 2);
    EXPECT_TRUE(test::Near(ViewCentre(), QColor(0x80, 0x80, 0x80), 0));
}

TEST_F(CoreImageBenchTest, AltHeldClosesTheWindowAfterThePress) {
    keys_->SetModifiers(Qt::AltModifier);
    bench_->PushButton3()->click();
    EXPECT_EQ(WinDebugSandBox_CoreImage::Instance(), nullptr) << "closed";
    ASSERT_TRUE(bench_) << "deleted only after the press";
    EXPECT_TRUE(bench_->SView()->IsTransitioning()) << "the change itself went on";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(bench_);
    // The next opening is a fresh window.
    WinDebugSandBox_CoreImage* fresh = WinDebugSandBox_CoreImage::Shared();
    EXPECT_FALSE(fresh->KF1());
    EXPECT_FALSE(fresh->SView()->Transition);
}

TEST_F(CoreImageBenchTest, ThumbnailsFitTheirCanvasAndAFileWithoutOneLeavesItEmpty) {
    Select(1, Save(QStringLiteral("small.jpg"), test::Filled(40, 20, Qt::red), "JPEG"));
    const Picture thumb = bench_->KFView1()->GetBackdrop();
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->Image().size(), QSize(100, 100));
    EXPECT_TRUE(test::Near(thumb->Image().pixelColor(50, 50), Qt::red, 12));
    EXPECT_FALSE(test::Near(thumb->Image().pixelColor(50, 5), Qt::red, 60)) << "never enlarged";
    const QImage shot = bench_->KFView1()->grab().toImage();
    EXPECT_TRUE(test::Near(shot.pixelColor(50, 50), Qt::red, 12));

    const QString text = dir_.filePath(QStringLiteral("note.txt"));
    ASSERT_TRUE(test::WriteAll(text, "no picture"));
    Select(2, text);
    ASSERT_TRUE(bench_->KF2());
    EXPECT_FALSE(bench_->KFView2()->GetBackdrop());
    // A transition to it shows the background.
    ChangeToEnd();
    EXPECT_TRUE(test::Near(ViewCentre(), QColor(0x80, 0x80, 0x80), 0));

    // A cancel keeps what was chosen.
    {
        OpenDialog::ScopedRunner cancel([](const OpenDialog&) { return FolderItem(); });
        bench_->PushButton1()->click();
    }
    EXPECT_EQ(bench_->KFView1()->GetBackdrop(), thumb);
    ASSERT_TRUE(bench_->KF1());
    EXPECT_EQ(bench_->KF1()->GetFolderItem().Name(), QStringLiteral("small.jpg"));
}

TEST_F(CoreImageBenchTest, AWiderWindowWidensOnlyTheView) {
    bench_->resize(843, 545);
    EXPECT_EQ(bench_->SView()->geometry(), QRect(20, 14, 615, 500));
    EXPECT_EQ(bench_->KFView1()->geometry(), QRect(649, 15, 100, 100));
    EXPECT_EQ(bench_->PushButton1()->geometry(), QRect(756, 97, 67, 20));
    EXPECT_EQ(bench_->KFView2()->geometry(), QRect(649, 132, 100, 100));
    EXPECT_EQ(bench_->PushButton2()->geometry(), QRect(756, 214, 67, 20));
    EXPECT_EQ(bench_->CBSubFilter()->geometry(), QRect(549, 246, 100, 20));
    EXPECT_EQ(bench_->PushButton3()->geometry(), QRect(649, 494, 80, 20));
}

TEST_F(CoreImageBenchTest, TheLaunchersButtonOpensOneBench) {
    delete WinDebugSandBox_CoreImage::Instance();
    TestBenches::Install();
    WinDebugSandBox* box = WinDebugSandBox::Shared();
    QPushButton* button = box->Button(QStringLiteral("CoreImage"));
    ASSERT_TRUE(button->isEnabled());
    button->click();
    WinDebugSandBox_CoreImage* opened = WinDebugSandBox_CoreImage::Instance();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    button->click();
    EXPECT_EQ(WinDebugSandBox_CoreImage::Instance(), opened);
    int benches = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<WinDebugSandBox_CoreImage*>(w)) ++benches;
    EXPECT_EQ(benches, 1);
}

} // namespace
} // namespace kavio
