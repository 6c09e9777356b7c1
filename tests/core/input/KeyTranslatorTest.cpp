// Key events to the key characters the handlers compare against.
#include "core/input/KeyTranslator.h"

#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <gtest/gtest.h>

namespace kavio {
namespace {

// Navigation and editing keys are told by their key code, since their text is often empty:
// Ctrl-Backspace has no text and still gives character 8. Other keys give the text they typed, and
// kana arrives with Key_unknown and its text alone.
TEST(KeyTranslator, KeysGiveTheirCharacters) {
    struct Row {
        const char* label;
        int key;
        // With Ctrl held the text may be empty or a control character, so the expected letter
        // follows from the key code and Shift sets its case: Ctrl-C with "\x03" gives "c",
        // Ctrl-Shift-V gives "V". The "\x00" of the Ctrl-2 row ends the C string at once, so that
        // row passes empty text.
        QString text;
        Qt::KeyboardModifiers modifiers;
        // Empty where the key stands for no character, as for a modifier alone or F5.
        QString expected;
    } rows[] = {
        {"return", Qt::Key_Return, "\r", Qt::NoModifier, QString(QChar(13))},
        {"keypad enter", Qt::Key_Enter, "\r", Qt::KeypadModifier, QString(QChar(13))},
        {"backspace", Qt::Key_Backspace, "\b", Qt::NoModifier, QString(QChar(8))},
        {"ctrl-backspace", Qt::Key_Backspace, "", Qt::ControlModifier, QString(QChar(8))},
        {"page up", Qt::Key_PageUp, "", Qt::NoModifier, QString(QChar(11))},
        {"page down", Qt::Key_PageDown, "", Qt::NoModifier, QString(QChar(12))},
        {"left", Qt::Key_Left, "", Qt::NoModifier, QString(QChar(28))},
        {"right", Qt::Key_Right, "", Qt::NoModifier, QString(QChar(29))},
        {"up", Qt::Key_Up, "", Qt::NoModifier, QString(QChar(30))},
        {"ctrl-down", Qt::Key_Down, "", Qt::ControlModifier, QString(QChar(31))},
        {"escape", Qt::Key_Escape, "\x1b", Qt::NoModifier, QString(QChar(27))},
        {"delete", Qt::Key_Delete, "\x7f", Qt::NoModifier, QString(QChar(127))},
        {"space", Qt::Key_Space, " ", Qt::NoModifier, QStringLiteral(" ")},
        {"letter", Qt::Key_A, "a", Qt::NoModifier, QStringLiteral("a")},
        {"shifted letter", Qt::Key_A, "A", Qt::ShiftModifier, QStringLiteral("A")},
        {"ctrl letter types a control character", Qt::Key_C, "\x03", Qt::ControlModifier, QStringLiteral("c")},
        {"ctrl letter types nothing", Qt::Key_V, "", Qt::ControlModifier, QStringLiteral("v")},
        {"ctrl-shift letter", Qt::Key_V, "\x16", Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("V")},
        {"ctrl digit", Qt::Key_2, "\x00", Qt::ControlModifier, QString()},
        {"modifier alone", Qt::Key_Shift, "", Qt::ShiftModifier, QString()},
        {"function key", Qt::Key_F5, "", Qt::NoModifier, QString()},
        {"kana", Qt::Key_unknown, QStringLiteral("あ"), Qt::NoModifier, QStringLiteral("あ")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(KeyTranslator::Key(row.key, row.text, row.modifiers), row.expected);
        // The overload taking an event must agree with the one taking its parts.
        const QKeyEvent event(QEvent::KeyPress, row.key, row.modifiers, row.text);
        EXPECT_EQ(KeyTranslator::Key(event), row.expected);
    }
}

TEST(KeyTranslator, InputMethodCommitsComeOneCharacterEach) {
    QInputMethodEvent fullWidthSpace;
    fullWidthSpace.setCommitString(QStringLiteral("\u3000"));
    EXPECT_EQ(KeyTranslator::Keys(fullWidthSpace), QStringList{QStringLiteral("\u3000")});

    // The emoji takes two UTF-16 units, so this commit is four QChars long but must give three
    // strings. Splitting by QChar would tear the surrogate pair apart.
    QInputMethodEvent word;
    word.setCommitString(QStringLiteral("a\U0001F600b"));
    EXPECT_EQ(KeyTranslator::Keys(word),
              (QStringList{QStringLiteral("a"), QStringLiteral("\U0001F600"), QStringLiteral("b")}));

    // Preedit text is still being composed and may change, so it gives no keys until it is
    // committed.
    QInputMethodEvent preeditOnly(QStringLiteral("か"), {});
    EXPECT_TRUE(KeyTranslator::Keys(preeditOnly).isEmpty());
}

} // namespace
} // namespace kavio
