/*
 * Checks how the text of a menu shortcut becomes a Qt key sequence. A table pairs each text with
 * the sequence expected, Cmd standing for Qt's CTRL and Option for ALT, and a text that can't be
 * read gives an empty sequence instead of part of one.
 */
#include "runtime/menus/MenuShortcut.h"

#include <gtest/gtest.h>

namespace kavio {
namespace {

struct Case {
    const char* label;
    const char* text;
    QKeySequence expected;
};

// In "Cmd++" the first plus separates and the second is the key. Cmd+Option+T gains a SHIFT that
// Cmd+Option+W does not, so T is a case of its own.
TEST(MenuShortcut, ReadsTheMenuBarsShortcutTexts) {
    const Case cases[] = {
        {"letter", "Cmd+N", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"shift", "Cmd+Shift+N", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
        {"option is alt", "Cmd+Option+W", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W)},
        {"all three", "Cmd+Shift+Option+L", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_L)},
        {"plus key", "Cmd++", QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        {"equals key", "Cmd+=", QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        {"minus key", "Cmd+-", QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {"asterisk", "Cmd+*", QKeySequence(Qt::CTRL | Qt::Key_Asterisk)},
        {"comma", "Cmd+,", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {"digit", "Cmd+0", QKeySequence(Qt::CTRL | Qt::Key_0)},
        {"lower-case key", "Cmd+y", QKeySequence(Qt::CTRL | Qt::Key_Y)},
        {"bracket", "Cmd+[", QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)},
        {"key alone", "F", QKeySequence(Qt::Key_F)},
        {"desktop's terminal key moves to shift", "Cmd+Option+T", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_T)},
        {"empty", "", QKeySequence()},
        {"unknown word", "Hyper+N", QKeySequence()},
        {"key not after +", "CmdN", QKeySequence()},
        {"no key", "Cmd+ ", QKeySequence()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuShortcut::FromText(QString::fromLatin1(c.text)), c.expected) << c.label;
    }
    // Plus and equals share one key on many keyboards, so the two must stay distinct shortcuts.
    EXPECT_NE(MenuShortcut::FromText(QStringLiteral("Cmd++")), MenuShortcut::FromText(QStringLiteral("Cmd+=")));
}

} // namespace
} // namespace kavio
