// What window code asks of NSWindow, mapped onto Qt window flags and
// attributes (offscreen platform).
#include "platform/cocoa/NSWindow.h"
#include "runtime/RuntimeException.h"

#include <QtWidgets/QApplication>
#include <gtest/gtest.h>
#include <memory>

using namespace kavio;
using namespace kavio::CocoaLibMod;

TEST(NSWindowTest, LevelsBecomeStayOnTopOrBottomAndReadBack) {
    struct Case {
        int64_t level;
        bool onTop;
        bool onBottom;
    };
    // One window runs through all rows in order, so each row also checks that the hint of the row
    // before is gone: -1 must drop the stay-on-top hint left by the status level, and the normal
    // level must clear both. The two hints tell only three layers apart, yet every number has to
    // read back exactly, so the level cannot be derived from the flags alone.
    const Case cases[] = {{NSWindow::kFloatingWindowLevel, true, false},
                          {5, true, false},
                          {NSWindow::kStatusWindowLevel, true, false},
                          {-1, false, true},
                          {NSWindow::kNormalWindowLevel, false, false}};
    QWidget w;
    // The window is shown first because QWidget hides a visible window when its flags change; only
    // then does the visibility check in the loop mean anything.
    w.show();
    NSWindow window(&w);
    EXPECT_EQ(window.level(), 0);
    for (const Case& c : cases) {
        window.setLevel(c.level);
        EXPECT_EQ(window.level(), c.level);
        EXPECT_EQ(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.onTop) << c.level;
        EXPECT_EQ(w.windowFlags().testFlag(Qt::WindowStaysOnBottomHint), c.onBottom) << c.level;
        ASSERT_TRUE(w.windowHandle());
        // Widget and native window each hold flags of their own, so both are compared; a change
        // that reached only one of them would fail here.
        EXPECT_EQ(w.windowHandle()->flags(), w.windowFlags()) << c.level;
        EXPECT_TRUE(w.isVisible()) << "changing the level must not hide the window";
    }
    // A window whose flags were set by Qt calls reports a level of its layer.
    QWidget top(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    // No level was ever set on this window, so the answer has to come from its stay-on-top hint.
    EXPECT_EQ(NSWindow(&top).level(), NSWindow::kFloatingWindowLevel);
}

TEST(NSWindowTest, StyleMaskRoundTripsAndChoosesFrameAndButtons) {
    QWidget w;
    NSWindow window(&w);
    EXPECT_EQ(window.styleMask(), 15u); // a plain titled window with every button
    // 0, 1 << 15 and 2 | 4 lack the title bit and must give a frameless window. The bits they do
    // carry still have to read back: 2 | 4 returns 6 although a window without a frame shows no
    // buttons. As above, the same window takes each mask in turn, so no bit may linger from the
    // previous one.
    const uint32_t masks[] = {0u, 1u, 1u | 2u, 1u | 2u | 4u | 8u, 1u | 8u, 1u << 15, 2u | 4u};
    for (uint32_t m : masks) {
        window.setStyleMask(m);
        EXPECT_EQ(window.styleMask(), m) << m;
        EXPECT_EQ(w.windowFlags().testFlag(Qt::FramelessWindowHint), !(m & NSWindow::kStyleMaskTitled)) << m;
    }
    // Only title and close are asked for, so the minimise and maximise hints that came with
    // earlier masks must be off again.
    window.setStyleMask(NSWindow::kStyleMaskTitled | NSWindow::kStyleMaskClosable);
    const Qt::WindowFlags f = w.windowFlags();
    EXPECT_TRUE(f.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(f.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(f.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(f.testFlag(Qt::WindowMaximizeButtonHint));
    // A dialog's own buttons, untouched: title and close.
    QWidget dialog(nullptr, Qt::Dialog);
    EXPECT_EQ(NSWindow(&dialog).styleMask(), NSWindow::kStyleMaskTitled | NSWindow::kStyleMaskClosable);
}

TEST(NSWindowTest, ShadowTransparencyAndBackground) {
    QWidget w;
    NSWindow window(&w);
    EXPECT_TRUE(window.hasShadow());
    window.setHasShadow(false);
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::NoDropShadowWindowHint));
    EXPECT_FALSE(window.hasShadow());
    window.setHasShadow(true);
    EXPECT_TRUE(window.hasShadow());

    EXPECT_TRUE(window.isOpaque());
    // The checks that follow describe the state after both calls: translucent attribute set, no
    // automatic fill, and a window colour with alpha 0.
    window.setBackgroundColor(NSColor::clearColor());
    window.setOpaque(false);
    EXPECT_FALSE(window.isOpaque());
    EXPECT_TRUE(w.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(w.autoFillBackground());
    EXPECT_EQ(w.palette().color(QPalette::Window).alpha(), 0);

    window.setOpaque(true);
    window.setBackgroundColor(NSColor::colorWithRedGreenBlue(1, 0, 0));
    EXPECT_TRUE(window.isOpaque());
    // Qt turns this attribute on together with WA_TranslucentBackground but does not clear it with
    // it, so the way back to opaque has to reset it separately.
    EXPECT_FALSE(w.testAttribute(Qt::WA_NoSystemBackground));
    EXPECT_TRUE(w.autoFillBackground());
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(Qt::red));
}

namespace {

// Records whether Qt was asked to show the window without activating it.
class ShowRecorder : public QWidget {
public:
    bool shownWithoutActivating = false;

protected:
    void showEvent(QShowEvent* event) override {
        // The attribute is read inside the event because orderFront has cleared it again by the
        // time it returns; a check made afterwards would come too late.
        shownWithoutActivating = testAttribute(Qt::WA_ShowWithoutActivating);
        QWidget::showEvent(event);
    }
};

} // namespace

TEST(NSWindowTest, OrderFrontShowsWithoutTakingTheFocusAndOrderOutOnlyHides) {
    // The offscreen platform activates every window it shows, so what is
    // checked here is the request: shown with Qt::WA_ShowWithoutActivating.
    ShowRecorder balloon;
    NSWindow window(&balloon);
    window.orderFront();
    EXPECT_TRUE(balloon.isVisible());
    EXPECT_TRUE(balloon.shownWithoutActivating);
    EXPECT_FALSE(balloon.testAttribute(Qt::WA_ShowWithoutActivating)) << "the attribute is only borrowed";

    window.orderOut();
    EXPECT_FALSE(balloon.isVisible());
    // Reset by hand: the recorder would otherwise still hold true from the first showing, and the
    // last check would pass even if no second show event came.
    balloon.shownWithoutActivating = false;
    window.orderFront(); // comes back, again without activation
    EXPECT_TRUE(balloon.isVisible());
    EXPECT_TRUE(balloon.shownWithoutActivating);
}

TEST(NSWindowTest, RepresentedFileAndMovable) {
    QWidget w;
    NSWindow window(&w);
    EXPECT_FALSE(window.representedURL());
    const NSURL folder = NSURL::fileURLWithPath(QStringLiteral("/tmp/holiday photos"));
    window.setRepresentedURL(folder);
    ASSERT_TRUE(window.representedURL());
    EXPECT_EQ(window.representedURL()->absoluteString(), folder.absoluteString());
    // The widget receives the plain path with its space, not the text of a URL.
    EXPECT_EQ(w.windowFilePath(), QStringLiteral("/tmp/holiday photos"));
    // An empty URL has to be refused before anything is stored, so that the earlier folder
    // survives the exception.
    EXPECT_THROW(window.setRepresentedURL(NSURL()), NilObjectException);
    EXPECT_TRUE(window.representedURL()); // unchanged

    EXPECT_TRUE(window.isMovable());
    window.setMovable(false);
    EXPECT_FALSE(window.isMovable());
}

TEST(NSWindowTest, WrappersOfOneWindowAgreeAndOutliveItSafely) {
    // Held by a unique_ptr so that the widget can be destroyed midway while both wrappers are
    // still in scope.
    auto w = std::make_unique<QWidget>();
    auto* child = new QWidget(w.get());
    // Showing the widget creates the native window that windowHandle() hands out below.
    w->show();
    NSWindow fromChild(child); // the child's top-level window
    fromChild.setLevel(5);
    NSWindow fromNative(w->windowHandle()); // the same window, found through its widget
    EXPECT_EQ(fromNative.Widget(), w.get());
    // The level set through one wrapper is read through the other, so it must not be kept in the
    // wrapper that set it.
    EXPECT_EQ(fromNative.level(), 5);

    // From here on both wrappers refer to a destroyed window. Reading, setting and showing must
    // each raise the exception instead of reaching the deleted widget.
    w.reset();
    EXPECT_THROW(fromChild.level(), NilObjectException);
    EXPECT_THROW(fromNative.setLevel(0), NilObjectException);
    EXPECT_THROW(fromNative.orderFront(), NilObjectException);
    // The cast picks the widget constructor; a bare nullptr would fit the QWindow one equally
    // well.
    EXPECT_THROW(NSWindow(static_cast<QWidget*>(nullptr)), NilObjectException);
}

TEST(NSWindowTest, WindowsWithoutAWidget) {
    // With no widget behind it, the wrapper passes level, style and file path straight to the
    // QWindow. Opacity and background are checked above through widget attributes and a palette,
    // which a bare QWindow does not have, so those two calls are refused rather than ignored.
    QWindow native;
    NSWindow window(&native);
    EXPECT_EQ(window.Widget(), nullptr);
    window.setLevel(3);
    EXPECT_TRUE(native.flags().testFlag(Qt::WindowStaysOnTopHint));
    window.setStyleMask(0);
    EXPECT_TRUE(native.flags().testFlag(Qt::FramelessWindowHint));
    window.setRepresentedURL(NSURL::fileURLWithPath(QStringLiteral("/tmp/a.jpg")));
    EXPECT_EQ(native.filePath(), QStringLiteral("/tmp/a.jpg"));
    EXPECT_THROW(window.setOpaque(false), UnsupportedOperationException);
    EXPECT_THROW(window.setBackgroundColor(NSColor::clearColor()), UnsupportedOperationException);
}
