/*
 * Runs the shared key tracker through a sequence of synthetic Qt events, then a scripted key state
 * whose keys and modifiers are set by hand. In the tracker test each expectation builds on the
 * events sent before it, so the order of the steps matters.
 */
#include "core/input/KeyState.h"

#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

// Unlike QTest::keyPress, this lets the caller set the auto-repeat flag. sendEvent delivers before
// it returns, so the state can be checked on the next line.
void SendKey(QWidget* to, QEvent::Type type, int key, bool autoRepeat) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(to, &event);
}

} // namespace

// The tracker follows presses and releases of any window of the program,
// ignores auto-repeat and forgets every key when the program loses the
// keyboard.
TEST(KeyState, TrackerFollowsTheApplicationsKeys) {
    QWidget window;
    const auto keys = SystemKeyState();
    ASSERT_EQ(keys, SystemKeyState());
    EXPECT_FALSE(keys->SpaceDown());
    QTest::keyPress(&window, Qt::Key_Space);
    EXPECT_TRUE(keys->SpaceDown());
    EXPECT_TRUE(keys->IsKeyDown(Qt::Key_Space));
    EXPECT_FALSE(keys->IsKeyDown(Qt::Key_A));

    SendKey(&window, QEvent::KeyRelease, Qt::Key_Space, true); // auto-repeat
    EXPECT_TRUE(keys->SpaceDown());
    QTest::keyRelease(&window, Qt::Key_Space);
    EXPECT_FALSE(keys->SpaceDown());

    // Two keys are down, so a reset that released only the space bar would show.
    SendKey(&window, QEvent::KeyPress, Qt::Key_A, false);
    SendKey(&window, QEvent::KeyPress, Qt::Key_Space, false);
    QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
    QApplication::sendEvent(qApp, &inactive);
    EXPECT_FALSE(keys->SpaceDown());
    EXPECT_FALSE(keys->IsKeyDown(Qt::Key_A));
}

TEST(KeyState, ScriptedStateAndTheOptionStandIn) {
    ScriptedKeyState keys;
    EXPECT_FALSE(keys.SpaceDown());
    EXPECT_FALSE(keys.OptionOrShiftDown());
    keys.SetKeyDown(Qt::Key_Space, true);
    // Control answers for the command key, and shift alone is enough for OptionOrShiftDown
    // although OptionDown stays false.
    keys.SetModifiers(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(keys.SpaceDown());
    EXPECT_TRUE(keys.CommandDown());
    EXPECT_FALSE(keys.OptionDown());
    EXPECT_TRUE(keys.ShiftDown());
    EXPECT_TRUE(keys.OptionOrShiftDown());
    keys.SetModifiers(Qt::AltModifier);
    EXPECT_TRUE(keys.OptionOrShiftDown());
    // Clear must drop the held key as well as the modifiers.
    keys.Clear();
    EXPECT_FALSE(keys.SpaceDown());
    EXPECT_EQ(keys.Modifiers(), Qt::NoModifier);
}
