// The toolbar's drag window on a real X server (run inside xvfb-run): real
// window places for the bar's rectangle and the floating picture, shown
// without taking the focus. The pointer and the button stay scripted.
#include "../ToolBarViewFixture.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

using namespace kavio;
using namespace kavio::test;

namespace {

class ToolBarDragXvfbTest : public ToolBarViewFixture {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "no X server (platform " << QGuiApplication::platformName().toStdString() << ")";
        }
        ToolBarViewFixture::SetUp();
    }
};

} // namespace

TEST_F(ToolBarDragXvfbTest, TheFloatingItemFollowsThePointerWithoutTakingTheFocus) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    const bool activated = QTest::qWaitForWindowActive(window.get());
    ASSERT_EQ(bar->mapToGlobal(QPoint(0, 0)), QPoint(kBarX, kBarY));
    QWidget* const active = QApplication::activeWindow();

    const QPointer<ToolBarItemWinDragging> drag = StartDrag(100); // B, grabbed 38 px into it
    ASSERT_TRUE(drag);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(drag.data()));
    EXPECT_EQ(drag->geometry(), QRect(kBarX + 110 - 38, kBarY, 48, 52));
    if (activated) {
        EXPECT_EQ(QApplication::activeWindow(), active) << "the drag window takes no focus";
    }
    EXPECT_NE(QApplication::activeWindow(), drag.data());

    Tick(drag, kBarX + 150, kBarY + 30);
    QTest::qWait(100);
    if (!drag->IsTranslucent()) {
        // Its opaque background, not the bar's fill: it lies above the bar's window.
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0, kBarX + 150 - 38, kBarY + 10, 48, 52).toImage();
        EXPECT_NE(QColor(screen.pixel(2, 2)), kFill);
    }
    if (qEnvironmentVariableIsSet("KAVIO_SHOTS"))
        QGuiApplication::primaryScreen()->grabWindow(0, 80, 180, 600, 160).save(qEnvironmentVariable("KAVIO_SHOTS") + "/drag-on-x.png");
    Tick(drag, 700, 600);
    QTest::qWait(50);
    EXPECT_EQ(drag->geometry().topLeft(), QPoint(700 - 38, 600 - 20));
    EXPECT_EQ(*reports, (QStringList{"Enter B", "Exit B"}));

    mouse->SetButtonDown(false);
    Tick(drag, 700, 600);
    EXPECT_EQ(reports->back(), QStringLiteral("DropOut B"));
    EXPECT_EQ(Labels(*db), (QStringList{"A", "C"}));
    EXPECT_NE(ZbExWinMng::RunningAnimator(drag), nullptr) << "fading out";
}
