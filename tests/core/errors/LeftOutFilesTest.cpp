// The files a command left out: why a file gave no picture, and the lines
// that name them (in order, the rest counted past the shown ones).
#include "core/errors/LeftOutFiles.h"
#include "messages/MC.h"
#include "support/QtPrinters.h"
#include "support/ScopedLanguage.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kavio;

namespace {

TEST(LeftOutFilesTest, WhyAFileGaveNoPictureIsToldByWhatItIs) {
    QTemporaryDir dir;
    // Turns a bare name into an item inside the temporary folder, which is removed with its
    // contents when dir goes out of scope.
    const auto at = [&](const char* name) { return FolderItem(dir.filePath(QString::fromLatin1(name))); };
    ASSERT_TRUE(test::WriteAll(at("empty.jpg").NativePath(), QByteArray()));
    ASSERT_TRUE(test::WriteAll(at("text.jpg").NativePath(), "some words"));
    ASSERT_TRUE(test::WriteAll(at("closed.jpg").NativePath(), "some words"));
    // Mode 0 takes away every permission. The NoPermission case needs a test run without root
    // rights, since root may read the file all the same.
    ASSERT_EQ(::chmod(at("closed.jpg").PathBytes().constData(), 0), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.jpg")));
    // Opening a pipe for reading normally blocks until a writer appears, so the reason has to come
    // from the kind of file and not from trying to read it.
    ASSERT_EQ(::mkfifo(at("pipe.jpg").PathBytes().constData(), 0644), 0);
    // gone.jpg is never created. The link itself exists but leads nowhere, and is expected to
    // count as vanished just like the missing file.
    ASSERT_EQ(::symlink("gone.jpg", at("dangling.jpg").PathBytes().constData()), 0);
    using Why = LeftOutFiles::Why;
    struct Case {
        const char* name;
        // Told by the caller, not found from the file: text.jpg appears twice below, and this flag
        // alone turns NotAPicture into TooLarge.
        bool tooLarge;
        Why why;
    };
    for (const Case& c : {Case{"empty.jpg", false, Why::Empty}, Case{"text.jpg", false, Why::NotAPicture},
                          Case{"gone.jpg", false, Why::Vanished}, Case{"dangling.jpg", false, Why::Vanished},
                          Case{"text.jpg", true, Why::TooLarge}, Case{"folder.jpg", false, Why::Folder},
                          Case{"closed.jpg", false, Why::NoPermission},
                          Case{"pipe.jpg", false, Why::NotAPictureFile}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LeftOutFiles::WhyUnopened(at(c.name), c.tooLarge), c.why);
    }
    // Gives a reason only when reading is what fails. For this same file WhyUnopened goes further
    // and answers NotAPicture.
    EXPECT_FALSE(LeftOutFiles::WhyUnreadable(at("text.jpg")).has_value()) << "it can be read: not a picture";
}

TEST(LeftOutFilesTest, TheTitleCountsOneFileAsOne) {
    // The expected texts are English, so the language is fixed for the length of the test.
    test::ScopedLanguage english{QStringLiteral("en")};
    LeftOutFiles files;
    files.Add(QStringLiteral("a.jpg"), LeftOutFiles::Why::Folder);
    // The count chooses the wording: "1 file was" here, "2 files were" after the second Add.
    EXPECT_EQ(files.Title(QStringLiteral("Rotate")), QStringLiteral("Rotate: 1 file was left out."));
    files.Add(QStringLiteral("b.jpg"), LeftOutFiles::Why::NoPermission);
    EXPECT_EQ(files.Title(QStringLiteral("Rotate")), QStringLiteral("Rotate: 2 files were left out."));
    EXPECT_EQ(files.Lines(), QStringLiteral("a.jpg: a folder\rb.jpg: no permission to read it"));
}

TEST(LeftOutFilesTest, LinesNameEachFileInOrderAndCountThoseBeyondTheShownOnes) {
    test::ScopedLanguage english{QStringLiteral("en")};
    LeftOutFiles few;
    EXPECT_TRUE(few.IsEmpty());
    EXPECT_EQ(few.Lines(), QString());
    // Added as b, then a, so that sorting by name would show up as a wrong order.
    few.Add(QStringLiteral("b.jpg"), LeftOutFiles::Why::NotWritten);
    few.Add(QStringLiteral("a.jpg"), LeftOutFiles::Why::Empty);
    EXPECT_EQ(few.Lines(), QStringLiteral("b.jpg: the copy could not be written\ra.jpg: the file is empty (0 bytes)"));
    // With a reason, only the files left out for it are counted; without one, as at the end of
    // this test, all of them.
    EXPECT_EQ(few.Count(LeftOutFiles::Why::Empty), 1);
    // A name with line breaks keeps its one line, the breaks marked.
    few.Add(QStringLiteral("two\nlines\r.jpg"), LeftOutFiles::Why::Empty);
    // A line break in the name is shown as U+23CE. If its \r stayed, the split would cut the name
    // in two and last() would be just ".jpg: the file is empty (0 bytes)".
    EXPECT_EQ(few.Lines().split(QLatin1Char('\r')).last(), QStringLiteral("two\u23CElines\u23CE.jpg: the file is empty (0 bytes)"));
    EXPECT_EQ(few.Names().last(), QStringLiteral("two\nlines\r.jpg")) << "the name itself is kept";

    LeftOutFiles many;
    // Three files more than are shown: kShownLines lines with names and one closing line, "and 3
    // more". Count() still includes the files that are not named.
    for (int i = 0; i < LeftOutFiles::kShownLines + 3; ++i)
        many.Add(QStringLiteral("%1.png").arg(i), LeftOutFiles::Why::NotAPicture);
    const QStringList lines = many.Lines().split(QLatin1Char('\r'));
    ASSERT_EQ(lines.size(), LeftOutFiles::kShownLines + 1);
    EXPECT_EQ(lines.first(), QStringLiteral("0.png: cannot be read as a picture"));
    EXPECT_EQ(lines.last(), QStringLiteral("and 3 more"));
    EXPECT_EQ(many.Count(), LeftOutFiles::kShownLines + 3);
}

} // namespace
