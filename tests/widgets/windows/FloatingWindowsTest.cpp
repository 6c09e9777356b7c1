/*
 * Checks the two floating window kinds on the offscreen platform: first the flags and attributes
 * their constructors leave, then what showing adds. The two small subclasses open up state the
 * base classes keep to themselves: one records what holds at the moment Open() runs, the other
 * hands out the native window pointer. In both kinds that pointer is null until the first show and
 * equals windowHandle() afterwards.
 */
#include "widgets/windows/BorderlessFloatWindow.h"
#include "widgets/windows/TransparentWindow.h"
#include "widgets/windows/WindowTranslucency.h"

#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

class FloatingWindowsTestBalloon : public TransparentWindow {
public:
    using TransparentWindow::TransparentWindow;
    int opens = 0;
    QWindow* nativeAtOpen = nullptr;
    bool translucentAtOpen = false;

protected:
    void Open() override {
        ++opens;
        // Taken inside Open(), so the test can tell that the native window already existed at this
        // point and not merely after show() returned.
        nativeAtOpen = GetNSWindow();
        translucentAtOpen = testAttribute(Qt::WA_TranslucentBackground);
    }
};

class ResultList : public BorderlessFloatWindow {
public:
    using BorderlessFloatWindow::BorderlessFloatWindow;
    QWindow* Native() const { return CocoaWindow; }
};

} // namespace

TEST(FloatingWindows, FlagsOfBothKinds) {
    QWidget owner;
    ResultList list(&owner);
    const Qt::WindowFlags f = list.windowFlags();
    // Qt::Tool shares bits with the other window types, so an & test would pass for a plain window
    // too; windowType() compares the whole type.
    EXPECT_EQ(list.windowType(), Qt::Tool);
    EXPECT_TRUE(f & Qt::FramelessWindowHint);
    EXPECT_TRUE(f & Qt::WindowDoesNotAcceptFocus);
    EXPECT_FALSE(f & Qt::WindowStaysOnTopHint); // above its parent only
    EXPECT_TRUE(list.testAttribute(Qt::WA_ShowWithoutActivating));

    FloatingWindowsTestBalloon balloon;
    const Qt::WindowFlags b = balloon.windowFlags();
    EXPECT_EQ(balloon.windowType(), Qt::Tool);
    EXPECT_TRUE(b & Qt::FramelessWindowHint);
    EXPECT_TRUE(b & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(b & Qt::WindowStaysOnTopHint); // above the floating windows
    EXPECT_TRUE(balloon.testAttribute(Qt::WA_ShowWithoutActivating));
    // Offscreen windows can be see-through.
    ASSERT_TRUE(WindowTranslucencyAvailable());
    EXPECT_TRUE(balloon.IsTranslucent());
    EXPECT_TRUE(balloon.testAttribute(Qt::WA_TranslucentBackground));
}

TEST(FloatingWindows, TransparentWindowOpensOnceWithItsNativeWindowReady) {
    FloatingWindowsTestBalloon balloon;
    balloon.resize(120, 80);
    EXPECT_EQ(balloon.GetNSWindow(), nullptr);
    balloon.show();
    ASSERT_EQ(balloon.opens, 1);
    EXPECT_NE(balloon.nativeAtOpen, nullptr);
    EXPECT_EQ(balloon.nativeAtOpen, balloon.windowHandle());
    EXPECT_TRUE(balloon.translucentAtOpen);
    // Nothing painted: every pixel of the window is clear.
    const QImage shot = balloon.grab().toImage();
    // The two samples lie near opposite corners of the 120 by 80 window, so a background filled
    // across it would show at both.
    EXPECT_EQ(qAlpha(shot.pixel(10, 10)), 0);
    EXPECT_EQ(qAlpha(shot.pixel(100, 70)), 0);
    balloon.hide();
    balloon.show();
    EXPECT_EQ(balloon.opens, 1);
}

// Whether showing takes the focus is for a real display (the offscreen
// platform activates every window it shows): see the xvfb tests.
TEST(FloatingWindows, FloatingWindowShowsAboveItsParent) {
    QWidget owner;
    owner.resize(300, 200);
    // Shown first so that the owner has a native window; the transient parent check at the end
    // compares against it.
    owner.show();

    ResultList list(&owner);
    list.setGeometry(20, 20, 150, 100);
    EXPECT_EQ(list.Native(), nullptr);
    list.Show();
    list.Show(); // any number of times
    EXPECT_TRUE(list.isVisible());
    EXPECT_EQ(list.Native(), list.windowHandle());
    EXPECT_EQ(list.windowHandle()->transientParent(), owner.windowHandle());
}
