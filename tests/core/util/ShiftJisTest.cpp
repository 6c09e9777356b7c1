/*
 * Checks Shift_JIS conversion in both directions and the cutting of encoded text. Cuts count
 * characters, not bytes, so a two-byte character stays whole; input that has no valid form gives a
 * question mark instead of an error.
 */
#include "core/util/ShiftJis.h"

#include <gtest/gtest.h>

using namespace kavio;

TEST(ShiftJis, EncodesTheCodePageWithAsciiKept) {
    struct Row {
        const char* label;
        const char* utf8;
        QByteArray sjis;
    };
    // The emoji is two UTF-16 units in the QString and still gives a single question mark.
    const Row rows[] = {
        {"empty", "", QByteArray()},
        {"ascii with backslash and tilde", "a~\\Z.", QByteArray("a~\\Z.")},
        {"corner brackets", "「」", QByteArray("\x81\x75\x81\x76")},
        {"full-width colon", "：", QByteArray("\x81\x46")},
        {"kanji", "種類", QByteArray("\x8E\xED\x97\xDE")},
        {"half-width katakana", "ｱ", QByteArray("\xB1")},
        {"NEC circled digit", "①", QByteArray("\x87\x40")},
        {"wave dash of the code page", "～", QByteArray("\x81\x60")},
        {"no form: emoji and umlaut become ?", "a😀bä", QByteArray("a?b?")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(ShiftJis::FromUnicode(QString::fromUtf8(row.utf8)), row.sjis);
    }
}

TEST(ShiftJis, DecodesAndMarksBrokenBytes) {
    // The literal is split because the a would otherwise be read as part of the hex escape.
    EXPECT_EQ(ShiftJis::ToUnicode(QByteArray("\x8E\xED\x97\xDE" "a~")), QString::fromUtf8("種類a~"));
    // A lead byte cut off at the end, and a byte that starts nothing.
    EXPECT_EQ(ShiftJis::ToUnicode(QByteArray("ab\x81")), QStringLiteral("ab?"));
    EXPECT_EQ(ShiftJis::ToUnicode(QByteArray("\xA0" "x")), QStringLiteral("?x"));
    const QString all = QString::fromUtf8("ファイルサイズ：(2048Byte)「ｶﾅ」\\~");
    EXPECT_EQ(ShiftJis::ToUnicode(ShiftJis::FromUnicode(all)), all);
}

TEST(ShiftJis, CutsByCharacters) {
    const QByteArray text = ShiftJis::FromUnicode(QString::fromUtf8("aあｱb"));
    // One byte each for a, ｱ and b, and two for あ: two characters from the left are 3 bytes, three
    // from the right are 4.
    ASSERT_EQ(text.size(), 5);
    EXPECT_EQ(ShiftJis::LeftChars(text, 2), ShiftJis::FromUnicode(QString::fromUtf8("aあ")));
    EXPECT_EQ(ShiftJis::RightChars(text, 3), ShiftJis::FromUnicode(QString::fromUtf8("あｱb")));
    // A count past the end gives the whole text; zero or less gives none.
    EXPECT_EQ(ShiftJis::LeftChars(text, 9), text);
    EXPECT_EQ(ShiftJis::RightChars(text, 0), QByteArray());
    EXPECT_EQ(ShiftJis::LeftChars(text, -3), QByteArray());
    // A lead byte cut off at the end is one character of its own.
    EXPECT_EQ(ShiftJis::RightChars(QByteArray("a\x82"), 1), QByteArray("\x82"));
}
