// The native-window bench: level and style mask read and set through typed
// numbers, buttons before the first paint, and the clear background.
#include "devtools/testbench/WinDebugSandBox_NSWindow.h"

#include "runtime/RuntimeException.h"

#include <gtest/gtest.h>
#include <functional>

namespace kavio {
namespace {

// Presses the bench's buttons by calling their actions and reads the results from its two text
// fields, its window flags and a grab of its pixels. The native window is taken during the first
// paint, so a test goes through Painted before it expects a button to work. The bench is a shared
// instance: it is fetched when the fixture is built and deleted in TearDown, so the next test
// starts with an unpainted one.
class NSWindowBenchTest : public ::testing::Test {
protected:
    void TearDown() override { delete WinDebugSandBox_NSWindow::Instance(); }
    WinDebugSandBox_NSWindow* Painted() {
        // grab() renders the widget, which runs its paint code without the window having to be
        // shown.
        bench->grab(); // the first paint takes the native window
        EXPECT_TRUE(bench->CocoaWin());
        return bench;
    }
    WinDebugSandBox_NSWindow* bench = WinDebugSandBox_NSWindow::Shared();
};

TEST_F(NSWindowBenchTest, EveryButtonNeedsTheFirstPaint) {
    ASSERT_FALSE(bench->CocoaWin());
    bench->TFLevel()->setText(QStringLiteral("3"));
    WinDebugSandBox_NSWindow* w = bench;
    const std::function<void()> presses[] = {
        [w] { w->PushButton1_Action(); }, [w] { w->PushButton2_Action(); }, [w] { w->PushButton3_Action(); },
        [w] { w->PushButton4_Action(); }, [w] { w->PushButton5_Action(); },
    };
    for (const std::function<void()>& press : presses) EXPECT_THROW(press(), NilObjectException);
    // Button 1 writes the level into this field and button 2 applies it, so the untouched "3" and
    // the missing on-top flag show that both stopped before doing anything.
    EXPECT_EQ(bench->TFLevel()->text(), QStringLiteral("3"));
    EXPECT_FALSE(bench->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(NSWindowBenchTest, LevelAndStyleMaskAsTypedNumbers) {
    Painted()->PushButton1_Action();
    EXPECT_EQ(bench->TFLevel()->text(), QStringLiteral("0"));

    // Fractions are cut towards zero, so "-1.5" becomes -1 and not -2; text that is no number
    // counts as 0.
    const struct {
        const char* typed;
        const char* applied;
    } cases[] = {{"3", "3"}, {"2.9", "2"}, {"-1.5", "-1"}, {"", "0"}, {"abc", "0"}, {"25", "25"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        bench->TFLevel()->setText(QString::fromLatin1(c.typed));
        bench->PushButton2_Action();
        // Cleared so that the number read back must come from the window and not from what was
        // typed.
        bench->TFLevel()->clear();
        bench->PushButton1_Action();
        EXPECT_EQ(bench->TFLevel()->text(), QString::fromLatin1(c.applied));
    }
    // The loop ended on level 25, which is still in force here.
    EXPECT_TRUE(bench->windowFlags() & Qt::WindowStaysOnTopHint);

    bench->PushButton4_Action();
    const QString initial = bench->TFStyle()->text();
    EXPECT_EQ(initial.toUInt() & CocoaLibMod::NSWindow::kStyleMaskTitled, CocoaLibMod::NSWindow::kStyleMaskTitled);
    for (const char* mask : {"15.8", "7", "1"}) {
        SCOPED_TRACE(mask);
        bench->TFStyle()->setText(QString::fromLatin1(mask));
        bench->PushButton3_Action();
        bench->TFStyle()->clear();
        bench->PushButton4_Action();
        EXPECT_EQ(bench->TFStyle()->text(), QString::number(int(QString::fromLatin1(mask).toDouble())));
    }
    // Checked with the last mask, 1, in force, after 15 and 7 had set further bits.
    EXPECT_FALSE(bench->windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST_F(NSWindowBenchTest, AClearBackgroundLeavesTheCirclesOverTransparency) {
    Painted()->PushButton5_Action();
    EXPECT_FALSE(bench->CocoaWin()->isOpaque());
    // Format_ARGB32 is not premultiplied, so a pixel compares directly with qRgb, whose alpha is
    // 255. The size check below also ensures that image pixels match widget coordinates.
    const QImage shot = bench->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shot.size(), QSize(600, 400));
    EXPECT_EQ(shot.pixel(60, 60), qRgb(0x99, 0xAA, 0xFF));            // the window's circle
    EXPECT_EQ(shot.pixel(61 + 60, 221 + 60), qRgb(0xFF, 0xAA, 0x99)); // the canvas's circle
    // Points away from both circles; the third is offset from 61, 221, the same origin as the
    // canvas's circle above.
    for (const QPoint& p : {QPoint(590, 390), QPoint(130, 60), QPoint(61 + 170, 221 + 5), QPoint(300, 10)})
        EXPECT_EQ(qAlpha(shot.pixel(p)), 0) << p.x() << "," << p.y();
}

} // namespace
} // namespace kavio
