// The shell form of a path: exact both ways, a newline and bytes that are no
// UTF-8 quoted so that text carries them and a shell reads them back.
#include "runtime/FolderItem.h"
#include "runtime/files/ShellForm.h"

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <gtest/gtest.h>

namespace kavio {
namespace {

// One path in its two forms: the raw bytes the file system has, and the text that stands for them
// in a shell.
struct Case {
    const char* label;
    QByteArray path;
    QString shell;
};

// Shared by the exact round trip and the bash test, so a new case is checked by both. Literals are
// split after some escapes because a hex escape takes every hex digit that follows: "\x89" "coles"
// would otherwise swallow the c. In the cut sequence, \xe5\x86 wants a third byte but \xc3 begins
// a new character, so two bytes are quoted and \xc3\xa9 stands as it is. \xed\xa0\x80 has the
// shape of UTF-8 but encodes a surrogate, which UTF-8 forbids.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"plain", "/tmp/a-b_c.d", QStringLiteral("/tmp/a-b_c.d")},
        {"specials escaped", "/Users/a b/c(1)$&'.jpg", QStringLiteral("/Users/a\\ b/c\\(1\\)\\$\\&\\'.jpg")},
        {"a backslash escaped", "/a\\b", QStringLiteral("/a\\\\b")},
        {"UTF-8 as it is", "/tmp/\xc3\x89" "coles/\xe5\x86\x99\xe7\x9c\x9f",
         QString::fromUtf8("/tmp/\xc3\x89" "coles/\xe5\x86\x99\xe7\x9c\x9f")},
        {"a newline quoted", "/tmp/two\nlines", QStringLiteral("/tmp/two$'\\n'lines")},
        {"a tab and a control quoted in one run", "/tmp/a\t\x01z", QStringLiteral("/tmp/a$'\\t\\x01'z")},
        {"bytes that are no UTF-8 quoted", "/tmp/pic\xff\xfe.jpg", QStringLiteral("/tmp/pic$'\\xff\\xfe'.jpg")},
        {"Latin-1 letter", "/tmp/caf\xe9", QStringLiteral("/tmp/caf$'\\xe9'")},
        {"a cut sequence, then UTF-8", "/tmp/\xe5\x86\xc3\xa9", QString::fromUtf8("/tmp/$'\\xe5\\x86'\xc3\xa9")},
        {"an encoded surrogate", "/tmp/\xed\xa0\x80", QStringLiteral("/tmp/$'\\xed\\xa0\\x80'")},
        {"DEL", "/tmp/a\x7f", QStringLiteral("/tmp/a$'\\x7f'")},
    };
    return cases;
}

TEST(ShellFormTest, WritesEachPathAndReadsItBackExactly) {
    for (const Case& c : Cases()) {
        EXPECT_EQ(ShellForm::Write(c.path), c.shell) << c.label;
        // The text goes in as UTF-8, so characters left unquoted come back as the bytes they had
        // in the path.
        EXPECT_EQ(ShellForm::Read(c.shell.toUtf8()), c.path) << c.label;
        EXPECT_EQ(FolderItem::FromNativeBytes(c.path).ShellPath(), c.shell) << c.label;
    }
}

// These go one way only: Write would not give back such texts. Octal 101 is 65, the letter A, and
// hex 4A is J, so the third case reads as /aAJ. A quote opens only at an unescaped dollar followed
// directly by an apostrophe.
TEST(ShellFormTest, ReadsWhatUsersTypeAndTheQuotesOfAShell) {
    const struct {
        const char* label;
        QByteArray text;
        QByteArray path;
    } cases[] = {
        {"unescaped text as it stands", "/a b/c's", "/a b/c's"},
        {"a backslash at the end dropped", "/end\\", "/end"},
        {"octal and upper-case hex", "/a$'\\101\\x4A'", "/aAJ"},
        {"an escaped quote inside", "/a$'b\\'c'", "/ab'c"},
        {"an unclosed quote runs to the end", "/a$'\\xffb", "/a\xff" "b"},
        {"a dollar alone", "/a$b", "/a$b"},
        {"an escaped dollar is no quote", "/a\\$'b'", "/a$'b'"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShellForm::Read(c.text), c.path) << c.label;
}

// What a user pastes into a terminal names the file: bash reads the text
// back to the very bytes.
TEST(ShellFormTest, BashReadsTheTextBackToTheBytes) {
    if (!QFileInfo::exists(QStringLiteral("/bin/bash"))) GTEST_SKIP() << "no bash here";
    for (const Case& c : Cases()) {
        QProcess bash;
        // The text stands unquoted in the command, so bash itself undoes the escapes; a space left
        // unescaped would split it into two arguments. The %s format adds no newline, which lets
        // the output be compared byte for byte.
        bash.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), QStringLiteral("printf %s ") + c.shell});
        ASSERT_TRUE(bash.waitForFinished(10000)) << c.label;
        EXPECT_EQ(bash.readAllStandardOutput(), c.path) << c.label;
    }
}

} // namespace
} // namespace kavio
