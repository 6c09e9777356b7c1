// The files a command left out: why a file gave no picture, and the lines
// that name them (in order, the rest counted past the shown ones).
#include "core/errors/LeftOutFiles.h"
#include "messages/MC.h"
#include "support/QtPrinters.h"
#include "support/ScopedLanguage.h"
#include "support/TestSupport.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

TEST(LeftOutFilesTest, WhyAFileGaveNoPictureIsToldByWhatItIs) {
    QTemporaryDir dir;
    const FolderItem empty(dir.filePath(QStringLiteral("empty.jpg")));
    const FolderItem text(dir.filePath(QStringLiteral("text.jpg")));
    ASSERT_TRUE(test::WriteAll(empty.NativePath(), QByteArray()));
    ASSERT_TRUE(test::WriteAll(text.NativePath(), "some words"));
    const FolderItem gone(dir.filePath(QStringLiteral("gone.jpg")));
    using Why = LeftOutFiles::Why;
    EXPECT_EQ(LeftOutFiles::WhyUnopened(empty, false), Why::Empty);
    EXPECT_EQ(LeftOutFiles::WhyUnopened(text, false), Why::NotAPicture);
    EXPECT_EQ(LeftOutFiles::WhyUnopened(gone, false), Why::Vanished);
    EXPECT_EQ(LeftOutFiles::WhyUnopened(text, true), Why::TooLarge);
}

TEST(LeftOutFilesTest, LinesNameEachFileInOrderAndCountThoseBeyondTheShownOnes) {
    test::ScopedLanguage english{QStringLiteral("en")};
    LeftOutFiles few;
    EXPECT_TRUE(few.IsEmpty());
    EXPECT_EQ(few.Lines(), QString());
    few.Add(QStringLiteral("b.jpg"), LeftOutFiles::Why::NotWritten);
    few.Add(QStringLiteral("a.jpg"), LeftOutFiles::Why::Empty);
    EXPECT_EQ(few.Lines(), QStringLiteral("b.jpg: the copy could not be written\ra.jpg: the file is empty (0 bytes)"));
    EXPECT_EQ(few.Count(LeftOutFiles::Why::Empty), 1);

    LeftOutFiles many;
    for (int i = 0; i < LeftOutFiles::kShownLines + 3; ++i)
        many.Add(QStringLiteral("%1.png").arg(i), LeftOutFiles::Why::NotAPicture);
    const QStringList lines = many.Lines().split(QLatin1Char('\r'));
    ASSERT_EQ(lines.size(), LeftOutFiles::kShownLines + 1);
    EXPECT_EQ(lines.first(), QStringLiteral("0.png: cannot be read as a picture"));
    EXPECT_EQ(lines.last(), QStringLiteral("and 3 more"));
    EXPECT_EQ(many.Count(), LeftOutFiles::kShownLines + 3);
}

} // namespace
