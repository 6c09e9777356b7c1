// The balloon bench on a fixed screen, an injected clock and a preview maker
// of one colour: placement beside the button, the side kept on ties, the
// press that closes, the cancelled chooser, the self-hide, and a balloon
// left by a closed bench.
#include "devtools/testbench/WinDebugSandBox_BallonWindow.h"

#include "runtime/SelectFolderDialog.h"
#include "support/ScopedLanguage.h"
#include "support/ScopedScreens.h"
#include "support/TestSupport.h"
#include "widgets/balloon/BallonViewer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace kavio {
namespace {

using Coordinates::sRect;

class BalloonBenchTest : public ::testing::Test {
protected:
    // The texts compared are the Japanese ones.
    test::ScopedLanguage japanese;
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    // A balloon outlives its bench by design: none may outlive the case.
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<BallonViewer*>(w)) delete w;
    }

    // A bench whose balloons read the test's clock and draw green previews.
    std::unique_ptr<WinDebugSandBox_BallonWindow> MakeBench(int left, int top) {
        auto bench = std::make_unique<WinDebugSandBox_BallonWindow>([this] {
            return new BallonViewer(nullptr, [this] { return now; }, &WinDebugSandBox_BallonWindow::MainScreenArea,
                                    [](const KavioFileRef&, int size) {
                                        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
                                        image.fill(QColor(0, 200, 0));
                                        return image;
                                    });
        });
        bench->move(left, top);
        bench->show();
        Settle();
        return bench;
    }
    static void Settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    test::ScopedScreens screens; // 1440 x 900, available from y 23
    QTemporaryDir folder;
    double now = 1e6;
    int asked = 0;
    bool cancel = false;
    SelectFolderDialog::ScopedRunner chooser{[this](const SelectFolderDialog&) {
        ++asked;
        return cancel ? FolderItem() : FolderItem(folder.path());
    }};
};

TEST_F(BalloonBenchTest, ThePreviewStandsRightOfTheButtonAndTheNextPressClosesIt) {
    auto bench = MakeBench(200, 200);
    EXPECT_EQ(bench->windowTitle(), QStringLiteral("名称未設定"));
    const sRect button = bench->ButtonScreenRect();
    EXPECT_EQ(button.w, 115);
    EXPECT_EQ(button.h, 21);

    bench->PBSel()->click();
    EXPECT_EQ(asked, 1);
    QPointer<BallonViewer> balloon = bench->Viewer();
    ASSERT_TRUE(balloon);
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_EQ(balloon->Direction(), 3);
    EXPECT_EQ(balloon->x(), button.x + button.w);
    EXPECT_EQ(balloon->PDirection(), (Coordinates::sPoint{button.x + button.w, button.y + 10}));
    ASSERT_TRUE(test::WaitUntil([&] { return !balloon->PreviewImg().isNull(); }, 10000));
    const sRect body = balloon->GetContentRect();
    const QImage shot = balloon->grab().toImage();
    const QColor middle = shot.pixelColor(int(body.x + body.w / 2), int(body.y + body.h / 2));
    EXPECT_LT(std::abs(middle.green() - 200) + middle.red() + middle.blue(), 30) << middle.name().toStdString();

    bench->PBSel()->click();
    EXPECT_EQ(bench->Viewer(), nullptr);
    EXPECT_EQ(asked, 1); // closing asks for nothing
    Settle();
    EXPECT_TRUE(balloon.isNull());
}

TEST_F(BalloonBenchTest, NearTheRightEdgeTheBalloonGoesLeftAndStaysLeftOnTies) {
    auto bench = MakeBench(1200, 300);
    bench->PBSel()->click();
    BallonViewer* balloon = bench->Viewer();
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->Direction(), 1);
    EXPECT_EQ(balloon->x() + balloon->width(), bench->ButtonScreenRect().x);

    // Back in the middle both sides show the whole balloon: it stays left,
    // following the button.
    bench->move(500, 300);
    Settle();
    EXPECT_EQ(balloon->Direction(), 1);
    EXPECT_EQ(balloon->x() + balloon->width(), bench->ButtonScreenRect().x);
    // Resizing keeps the button's place, and so the balloon's.
    const QPoint before = balloon->pos();
    bench->resize(500, 400);
    Settle();
    EXPECT_EQ(balloon->pos(), before);
}

TEST_F(BalloonBenchTest, ACancelledChooserLeavesAnInvisibleBalloonThatTheNextPressCloses) {
    auto bench = MakeBench(200, 200);
    cancel = true;
    bench->PBSel()->click();
    QPointer<BallonViewer> balloon = bench->Viewer();
    ASSERT_TRUE(balloon);
    EXPECT_FALSE(balloon->isVisible());

    cancel = false;
    bench->PBSel()->click();
    EXPECT_EQ(bench->Viewer(), nullptr);
    EXPECT_EQ(asked, 1);
    Settle();
    EXPECT_TRUE(balloon.isNull());
    bench->PBSel()->click();
    EXPECT_EQ(asked, 2);
    ASSERT_NE(bench->Viewer(), nullptr);
    EXPECT_TRUE(bench->Viewer()->isVisible());
}

TEST_F(BalloonBenchTest, TheBalloonHidesAfterFiveSecondsAndAMoveDoesNotShowItAgain) {
    auto bench = MakeBench(200, 200);
    bench->PBSel()->click();
    BallonViewer* balloon = bench->Viewer();
    ASSERT_NE(balloon, nullptr);
    now += 4.9e6;
    Settle();
    EXPECT_TRUE(balloon->isVisible());
    now += 0.1e6;
    ASSERT_TRUE(test::WaitUntil([&] { return !balloon->isVisible(); }, 5000));

    bench->move(260, 240);
    Settle();
    EXPECT_EQ(balloon->x(), bench->ButtonScreenRect().x + 115); // placed, still hidden
    EXPECT_FALSE(balloon->isVisible());
    EXPECT_EQ(bench->Viewer(), balloon); // the next press closes it
}

TEST_F(BalloonBenchTest, ABalloonLeftByAClosedBenchIsDeletedOnceHidden) {
    auto bench = MakeBench(200, 200);
    bench->PBSel()->click();
    QPointer<BallonViewer> shown = bench->Viewer();
    ASSERT_TRUE(shown);
    bench.reset();
    Settle();
    ASSERT_TRUE(shown); // a window of its own: it stays until it hides
    EXPECT_TRUE(shown->isVisible());
    now += 5e6;
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return shown.isNull();
        },
        5000));

    // One that had hidden already goes with the bench.
    bench = MakeBench(200, 200);
    cancel = true;
    bench->PBSel()->click();
    QPointer<BallonViewer> hidden = bench->Viewer();
    ASSERT_TRUE(hidden);
    bench.reset();
    Settle();
    EXPECT_TRUE(hidden.isNull());
}

} // namespace
} // namespace kavio
