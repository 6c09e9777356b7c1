// Unicode normalisation forms, and URLs made from paths and texts.
#include "platform/corefoundation/CFMutableString.h"
#include "platform/corefoundation/CFURL.h"
#include "runtime/RuntimeException.h"

#include <QtCore/QDir>
#include <gtest/gtest.h>

using namespace kavio;
using kavio::OSLib::CFMutableString;
using kavio::OSLib::CFURL;

namespace {

// Normalize changes the string in place, so the text goes into a mutable string first and is read
// back after; the caller's text stays untouched.
QString Normalized(const QString& text, int form) {
    CFMutableString s(text);
    s.Normalize(form);
    return s.ZbToString();
}

} // namespace

TEST(CFMutableStringTest, NormalisationFormsByCoreFoundationNumber) {
    struct Case {
        const char* name;
        QString input;
        // 0 is D, 1 is KD, 2 is C and 3 is KC. D and C only take characters apart or join them;
        // the K forms also replace compatibility characters, which cannot be undone.
        int form;
        QString expected;
    };
    const QString eAcute = QStringLiteral("\u00E9");
    // Looks the same as the line above but is two code units, the letter and a combining accent,
    // instead of one.
    const QString eDecomposed = QStringLiteral("e\u0301");
    const QString ga = QStringLiteral("\u304C");              // が
    const QString gaDecomposed = QStringLiteral("\u304B\u3099"); // か + voiced mark
    // Two half-width units, letter and voiced mark. KD maps them to U+30AB and U+3099; KC goes one
    // step further and joins those into U+30AC.
    const QString halfwidthGa = QStringLiteral("\uFF76\uFF9E"); // ｶﾞ
    const QString katakanaGa = QStringLiteral("\u30AC");        // ガ
    const QString katakanaGaDecomposed = QStringLiteral("\u30AB\u3099");
    const QString fiLigature = QStringLiteral("\uFB01");
    const Case cases[] = {
        {"D decomposes an accented letter", eAcute, 0, eDecomposed},
        {"C composes it again", eDecomposed, 2, eAcute},
        {"D decomposes kana with a voiced mark", ga, 0, gaDecomposed},
        {"C composes the kana", gaDecomposed, 2, ga},
        {"D keeps a compatibility character", fiLigature, 0, fiLigature},
        {"KD replaces the ligature", fiLigature, 1, QStringLiteral("fi")},
        {"KD turns half-width kana into decomposed full-width", halfwidthGa, 1, katakanaGaDecomposed},
        {"KC turns half-width kana into composed full-width", halfwidthGa, 3, katakanaGa},
        {"C keeps half-width kana", halfwidthGa, 2, halfwidthGa},
        {"plain ASCII is left alone", QStringLiteral("photo_01.JPG"), 0, QStringLiteral("photo_01.JPG")},
        {"empty text stays empty", QString(), 0, QString()},
    };
    for (const Case& c : cases) {
        // Compared unit by unit, so composed and decomposed spellings of one letter count as
        // different.
        EXPECT_EQ(Normalized(c.input, c.form).toStdU16String(), c.expected.toStdU16String()) << c.name;
    }
    // Normalising twice changes nothing more.
    EXPECT_EQ(Normalized(Normalized(ga, 0), 0), gaDecomposed);
}

TEST(CFMutableStringTest, UnknownFormIsRefusedAndKeepsTheText) {
    CFMutableString s(QStringLiteral("\u00E9"));
    // 4 and -1 lie just outside the range 0 to 3 on either side. The refusal must leave the text
    // as it was, which the last line checks.
    EXPECT_THROW(s.Normalize(4), InvalidArgumentException);
    EXPECT_THROW(s.Normalize(-1), InvalidArgumentException);
    EXPECT_EQ(s.ZbToString(), QStringLiteral("\u00E9"));
}

TEST(CFURLTest, FileURLKeepsEscapesInThePathAndDecodesTheFileSystemPath) {
    const CFURL url = CFURL::fileURLWithPath(QStringLiteral("/tmp/my photos/\u00E9t\u00E9 #1.jpg"));
    EXPECT_TRUE(url.isFileURL());
    // A space becomes %20 and é its two UTF-8 bytes, %C3%A9. The # must become %23, since a bare
    // one would start a fragment and cut the file name short.
    EXPECT_EQ(url.absoluteString(), QStringLiteral("file:///tmp/my%20photos/%C3%A9t%C3%A9%20%231.jpg"));
    EXPECT_EQ(url.CopyPath(), QStringLiteral("/tmp/my%20photos/%C3%A9t%C3%A9%20%231.jpg"));
    EXPECT_EQ(url.CopyFileSystemPath(OSLib::kCFURLPOSIXPathStyle),
              QStringLiteral("/tmp/my photos/\u00E9t\u00E9 #1.jpg"));
    // The same URL read back from its text.
    const auto again = CFURL::URLWithString(url.absoluteString());
    ASSERT_TRUE(again);
    // Path style 0 is the POSIX style used by name above.
    EXPECT_EQ(again->CopyFileSystemPath(0), url.CopyFileSystemPath(0));
}

TEST(CFURLTest, NamesThatAreNotUtf8KeepTheirBytes) {
    // The bytes FF and FE never occur in UTF-8, so this name would not survive a trip through
    // QString. It goes in and comes out as bytes, with each odd byte escaped on its own in the
    // URL.
    const QByteArray path("/tmp/raw-\xff\xfe-name.png");
    const CFURL url = CFURL::FileURLWithPathBytes(path);
    EXPECT_EQ(url.absoluteString(), QStringLiteral("file:///tmp/raw-%FF%FE-name.png"));
    EXPECT_EQ(url.FileSystemPathBytes(), path);
}

TEST(CFURLTest, RelativePathsAreTakenFromTheCurrentFolderAndTrailingSlashesDropped) {
    const CFURL url = CFURL::fileURLWithPath(QStringLiteral("some file.txt"));
    EXPECT_EQ(url.CopyFileSystemPath(0), QDir::current().absoluteFilePath(QStringLiteral("some file.txt")));
    const auto folder = CFURL::URLWithString(QStringLiteral("file:///tmp/folder/"));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->CopyFileSystemPath(0), QStringLiteral("/tmp/folder"));
    // The root is the exception to dropping the trailing slash: without it the path would be
    // empty.
    EXPECT_EQ(CFURL::URLWithString(QStringLiteral("file:///"))->CopyFileSystemPath(0), QStringLiteral("/"));
}

TEST(CFURLTest, TextsThatAreNoURLGiveNothing) {
    // In order: an empty text, a bare space, an escape without hex digits, a letter outside ASCII
    // that is not escaped, an unclosed bracket in the host, and a text with no scheme. Nothing is
    // repaired; the caller has to escape first.
    for (const QString& text : {QString(), QStringLiteral("file:///tmp/a b"), QStringLiteral("file:///tmp/%zz"),
                                QStringLiteral("file:///tmp/\u00E9"), QStringLiteral("http://[bad"),
                                QStringLiteral("::::")}) {
        EXPECT_FALSE(CFURL::URLWithString(text)) << text.toStdString();
        // The two makers report failure differently: URLWithString gives nothing to dereference,
        // while this one gives an empty object that can still be asked and answers with empty
        // texts.
        const CFURL empty = CFURL::CFURLCreateWithString(text);
        EXPECT_TRUE(empty.IsEmpty());
        EXPECT_EQ(empty.CopyPath(), QString());
        EXPECT_EQ(empty.CopyFileSystemPath(0), QString());
    }
    const auto web = CFURL::URLWithString(QStringLiteral("https://example.org/a%20b?q=1"));
    ASSERT_TRUE(web);
    EXPECT_FALSE(web->isFileURL());
    EXPECT_EQ(web->absoluteString(), QStringLiteral("https://example.org/a%20b?q=1"));
}

TEST(CFURLTest, OnlyThePosixPathStyleNamesAPath) {
    const CFURL url = CFURL::fileURLWithPath(QStringLiteral("/tmp/x"));
    // HFS and Windows are known styles that are not supported, while 7 is no style at all, hence
    // the two kinds of exception.
    EXPECT_THROW(url.CopyFileSystemPath(OSLib::kCFURLHFSPathStyle), UnsupportedOperationException);
    EXPECT_THROW(url.CopyFileSystemPath(OSLib::kCFURLWindowsPathStyle), UnsupportedOperationException);
    EXPECT_THROW(url.CopyFileSystemPath(7), InvalidArgumentException);
}
