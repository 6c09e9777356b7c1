// Bringing a window to the user: a minimized one is restored first, into the
// state it had before (maximized, full screen or neither), then shown and
// activated.
#include "widgets/windows/WindowFront.h"

#include "support/TestSupport.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

namespace kavio {
namespace {

TEST(WindowFront, AMinimizedWindowComesBackInTheStateItHadBefore) {
    struct Case {
        const char* what;
        Qt::WindowStates before; // the state when it was minimized
    };
    const Case cases[] = {
        {"a normal window", Qt::WindowNoState},
        {"a maximized window", Qt::WindowMaximized},
        {"a full-screen window", Qt::WindowFullScreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.resize(200, 120);
        window.setWindowState(c.before);
        window.show();
        window.setWindowState(window.windowState() | Qt::WindowMinimized);
        ASSERT_TRUE(window.isMinimized());

        WindowFront::ShowInFront(&window);

        EXPECT_FALSE(window.isMinimized());
        EXPECT_EQ(window.windowState() & ~Qt::WindowActive, c.before);
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(test::WaitUntil([&] { return QApplication::activeWindow() == &window; }, 2000));
    }
    // A hidden window is shown; a null one is ignored.
    QWidget hidden;
    WindowFront::ShowInFront(&hidden);
    EXPECT_TRUE(hidden.isVisible());
    WindowFront::ShowInFront(nullptr);
}

} // namespace
} // namespace kavio
