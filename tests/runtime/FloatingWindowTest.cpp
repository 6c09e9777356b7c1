// The floating window type: above the program's other windows while the
// program is active, among them while a modal dialog is up; the change
// never hides the window.
#include "runtime/FloatingWindow.h"

#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

namespace kavio {
namespace {

bool OnTop(const QWidget& w) { return w.windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

TEST(FloatingWindow, StaysAboveWhileTheProgramIsActiveAndNoModalDialogIsUp) {
    QWidget document;
    document.show();
    document.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&document));

    QWidget palette(nullptr, Qt::Tool);
    FloatingWindow::Keep(&palette);
    palette.show();
    ASSERT_TRUE(FloatingWindow::AboveNow());
    EXPECT_TRUE(FloatingWindow::IsFloating(&palette));
    EXPECT_FALSE(FloatingWindow::IsFloating(&document));
    EXPECT_TRUE(OnTop(palette));
    EXPECT_EQ(palette.windowType(), Qt::Tool);

    QDialog question(&document);
    question.setModal(true);
    question.show();
    question.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&question));
    EXPECT_FALSE(FloatingWindow::AboveNow());
    // The level follows once the events of the change are served.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !OnTop(palette); }));
    EXPECT_TRUE(palette.isVisible());

    question.close();
    document.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&document));
    EXPECT_TRUE(QTest::qWaitFor([&] { return OnTop(palette); }));
    EXPECT_TRUE(palette.isVisible());
    EXPECT_EQ(palette.windowType(), Qt::Tool);
}

} // namespace
} // namespace kavio
