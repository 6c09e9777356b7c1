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

// Shows the window and makes it the active one; whether it became so.
bool ShowActive(QWidget& w) {
    w.show();
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
}

TEST(FloatingWindow, StaysAboveWhileTheProgramIsActiveAndNoModalDialogIsUp) {
    QWidget document;
    ASSERT_TRUE(ShowActive(document));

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

// A window the floating ones give way to (Print Settings: its Cancel must
// not lie under the information window) stands above them while it is the
// active window; they float again once a document window is active.
TEST(FloatingWindow, FallsBackWhileAWindowItGivesWayToIsActive) {
    QWidget document;
    ASSERT_TRUE(ShowActive(document));
    QWidget palette(nullptr, Qt::Tool);
    FloatingWindow::Keep(&palette);
    palette.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return OnTop(palette); }));

    QWidget settings;
    FloatingWindow::GiveWay(&settings);
    ASSERT_TRUE(ShowActive(settings));
    EXPECT_FALSE(FloatingWindow::AboveNow());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !OnTop(palette); }));
    EXPECT_TRUE(palette.isVisible());

    document.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&document));
    EXPECT_TRUE(QTest::qWaitFor([&] { return OnTop(palette); }));
}

} // namespace
} // namespace kavio
