/*
 * Runs small KavioScript templates over real files in a temporary folder and compares the text
 * they give. A template goes through KavioScriptFInfoCodeReader to become a coded text, which
 * KavioScriptFInfo loads and runs against a file, answering in Shift-JIS bytes. Some tests skip
 * the reader and build the coded text by hand, to reach inputs it is not asked to produce here.
 * Sequence numbers and failures live in the KavioScriptFInfo object, so whether a test reuses one
 * object or makes a new one is part of what it checks.
 */
#include "fileinfo/KavioScriptFInfo.h"
#include "fileinfo/KavioScriptFInfoCodeReader.h"

#include "core/util/Helpers.h"
#include "core/util/MacSysInfoMng.h"
#include "core/util/ShiftJis.h"
#include "platform/files/BasicFileInfo.h"
#include "support/ScopedLanguage.h"
#include "support/TestSupport.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QMimeDatabase>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

class FileInfoTemplateRunTest : public ::testing::Test {
protected:
    // The texts compared are the Japanese ones.
    test::ScopedLanguage japanese;
    // A size of 0 gives an existing but empty file, which the size rows tell apart from one with
    // content.
    FolderItem Write(const QString& name, qsizetype bytes) {
        const FolderItem item = root.Child(name);
        EXPECT_TRUE(test::WriteAll(item.NativePath(), QByteArray(bytes, 'x')));
        return item;
    }
    // The 32 by 24 size is what the image size rows expect, so the two change together.
    FolderItem Jpeg(const QString& name) {
        const FolderItem item = root.Child(name);
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(item.NativePath(), "JPEG"));
        return item;
    }
    // Returns void because the ASSERT macros need it; a failure there leaves only this helper, and
    // the calling test goes on.
    static void SetModified(const FolderItem& item, const QDateTime& when) {
        QFile file(item.NativePath());
        // ReadWrite keeps the content. Opening with WriteOnly would cut the file to 0 bytes, and
        // the rows expecting 2048Byte would fail.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    }
    static QByteArray Coded(const char* source) {
        const KavioScriptFInfoCodeReader reader(QString::fromUtf8(source));
        EXPECT_EQ(reader.GetErrorString(), QString()) << source;
        return reader.GetInterpretedSourceAsText();
    }
    // One run of a template, decoded.
    static QString Run(const char* source, const FolderItem& file) {
        // A fresh object for each call, so no counter or failure carries over from one row to the
        // next.
        KavioScriptFInfo info(Coded(source));
        return ShiftJis::ToUnicode(info.GetFInfoOf(file));
    }
    // A coded text written by hand.
    static QByteArray HandCoded(const QByteArray& code, const QByteArray& table) {
        // The total counts both four-digit length fields, hence the 8. For "@000ABCD@001" with the
        // table "0005A0005B" it is 8 + 12 + 10, written "0030", followed by "0012" for the code.
        // Table records count their own four digits too: "0005A" is a one-byte literal.
        const QByteArray rest = QByteArray::number(8 + code.size() + table.size()).rightJustified(4, '0');
        return "KSCR0100TEXTFINF" + rest + QByteArray::number(code.size()).rightJustified(4, '0') + code + table;
    }

    // Must stay above root, whose initializer reads its path; the folder and its files go when the
    // test ends.
    QTemporaryDir tmp;
    FolderItem root{tmp.path()};
};

} // namespace

TEST_F(FileInfoTemplateRunTest, ValuesOfItemsAndModifiers) {
    const FolderItem photo = Jpeg(QStringLiteral("photo.jpg"));
    const FolderItem big = Write(QStringLiteral("big.dat"), 2048);
    const FolderItem small = Write(QStringLiteral("small"), 1024);
    const FolderItem empty = Write(QStringLiteral("empty.txt"), 0);
    // A one-digit month, so that the short form "20240131" also proves the zero padding.
    const QDateTime jan31(QDate(2024, 1, 31), QTime(12, 0));
    SetModified(big, jan31);
    const QLocale locale;
    const QString unset = QString::fromUtf8("未設定");
    struct Row {
        const char* source;
        FolderItem file;
        QString expected;
    };
    // Left and right count characters, not bytes: the right 2 of three kana is two kana, though
    // each takes two bytes in Shift-JIS. A count beyond the text gives all of it, and 0 gives
    // nothing. The creation date is read back from the file, while the modification date is the
    // one set above.
    const Row rows[] = {
        {"「ABC」[の左2]", photo, "AB"},
        {"「ABC」[の右2]", photo, "BC"},
        {"「ABC」[の左5]", photo, "ABC"},
        {"「ABC」[の左0]", photo, ""},
        {"「あいう」[の右２]", photo, QString::fromUtf8("いう")},
        {"[ファイル名]の左3", photo, "pho"},
        {"[ファイル名]", big, "big.dat"},
        {"[サイズ]を詳しく", big, "2048Byte"},
        {"[サイズ]", big, TypeExchanger::TCast_MakeSizeStr(2048, QStringLiteral("####.##"))},
        {"[サイズ]を簡単に", big, TypeExchanger::TCast_MakeSizeStr(2048, QStringLiteral("####"))},
        {"[サイズ]", small, TypeExchanger::TCast_MakeSizeStr(1024, QStringLiteral("####.##"))},
        {"[サイズ]", empty, "-"},
        {"[修正日]を簡単に", big, "20240131"},
        {"[修正日]", big, locale.toString(jan31.date(), QLocale::ShortFormat)},
        {"[修正日]を詳しく", big, locale.toString(jan31.date(), QLocale::LongFormat)},
        {"[作成日]を簡単に", big, big.CreationDate().toLocalTime().toString(QStringLiteral("yyyyMMdd"))},
        {"[改行]", big, "\r"},
        {"[タイプ]", big, unset},
        {"[クリエーター]", photo, "jpg"},
        {"[クリエーター]", small, unset},
        {"[ファイルの種類]", photo, QMimeDatabase().mimeTypeForFile(photo.NativePath()).comment()},
        {"[画像サイズ]", photo, "32*24"},
        {"[画像サイズ]を詳しく", photo, QString::fromUtf8("横32dot*縦24dot")},
        {"[画像サイズ]を簡単に", photo, "32*24"},
        {"[画像サイズ]", big, QString::fromUtf8("不明")},
        {"[画像サイズ]を詳しく", big, QString::fromUtf8("サイズ不明")},
        {"[画像サイズ]を簡単に", root, "-"},
        {"[ラベル]", big, MacSysInfoMng::MacSys_GetLabelStrAtIndex(0)},
        // An empty literal is an empty slot; the ones after it still load.
        {"「A」「」「B」", big, "AB"},
        {"「A」「」", big, "A"},
        {"「(」[ファイル名]の左2.「)」[改行]", big, "(bi)\r"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        EXPECT_EQ(Run(row.source, row.file), row.expected);
    }
}

TEST_F(FileInfoTemplateRunTest, CommentAndLabelOfTheFile) {
    const FolderItem item = Write(QStringLiteral("noted.txt"), 3);
    if (!BasicFileInfo::FInfo_SetFileComment(item, QString::fromUtf8("旅行の写真")) ||
        !BasicFileInfo::FInfo_SetFileLabel(item, 2)) {
        GTEST_SKIP() << "the file system refuses user attributes";
    }
    // The label is stored as an index, 2 here, and printed as the text for that index; a file
    // without a label prints the text of index 0, as the table of values expects.
    EXPECT_EQ(Run("[コメント]「/」[ラベル]", item),
              QString::fromUtf8("旅行の写真/") + MacSysInfoMng::MacSys_GetLabelStrAtIndex(2));
}

TEST_F(FileInfoTemplateRunTest, SequenceNumbersCarryOverRuns) {
    // One object for all three files: the number advances with each run, not with the file.
    KavioScriptFInfo info(Coded("[連番001から]"));
    QStringList numbers;
    for (const char* name : {"a", "b", "c"}) numbers << QString::fromLatin1(info.GetFInfoOf(Write(QString::fromLatin1(name), 1)));
    EXPECT_EQ(numbers, QStringList({"001", "002", "003"}));

    // The first start fixes width and start; the second one is ignored.
    KavioScriptFInfo two(Coded("[連番001から][連番050から]"));
    // Both items draw on one counter within a single run, so the second prints 002 and not 050.
    EXPECT_EQ(two.GetFInfoOf(Write(QStringLiteral("d"), 1)), QByteArray("001002"));
}

TEST_F(FileInfoTemplateRunTest, DefaultTemplateGivesFiveLinesInShiftJis) {
    const FolderItem photo = Jpeg(QStringLiteral("photo.jpg"));
    // The encoder decides the JPEG's length, so it is read back instead of written as a constant.
    const int64_t length = photo.Length();
    const QLocale locale;
    const QString expected =
        QString::fromUtf8("種類：") + QMimeDatabase().mimeTypeForFile(photo.NativePath()).comment() + "\r" +
        QString::fromUtf8("ファイルサイズ：") + TypeExchanger::TCast_MakeSizeStr(length, QStringLiteral("####.##")) + "(" +
        QString::number(length) + "Byte)\r" + QString::fromUtf8("画像サイズ：32*24\r") + QString::fromUtf8("作成日：") +
        locale.toString(photo.CreationDate().toLocalTime().date(), QLocale::ShortFormat) + "\r" +
        QString::fromUtf8("修正日：") + locale.toString(photo.ModificationDate().toLocalTime().date(), QLocale::ShortFormat) +
        "\r";
    KavioScriptFInfo info(Coded("「種類：」[ファイルの種類][改行]「ファイルサイズ：」[サイズ]「(」[サイズ]を詳しく.「)」[改行]"
                                "「画像サイズ：」[画像サイズ][改行]「作成日：」[作成日][改行]「修正日：」[修正日][改行]"));
    EXPECT_EQ(info.GetFInfoOf(photo), ShiftJis::FromUnicode(expected));
    // A second run on the same object must again give five lines, with nothing left from the
    // first. Counting in the raw bytes is exact, since no second byte of a Shift-JIS character can
    // be a carriage return.
    EXPECT_EQ(info.GetFInfoOf(photo).count('\r'), 5);
}

TEST_F(FileInfoTemplateRunTest, StackOverflowDropsTheEntryAndFailsLaterRuns) {
    const FolderItem item = Write(QStringLiteral("f"), 1);
    QByteArray source;
    // One literal more than the 101 that fit. The digits repeat from 0 to 9, so the entry dropped
    // is the last "1" and the text kept ends in "0".
    for (int i = 0; i < 102; ++i) source += "「" + QByteArray::number(i % 10) + "」";
    KavioScriptFInfo info(Coded(source.constData()));
    QByteArray first;
    for (int i = 0; i < 101; ++i) first += QByteArray::number(i % 10);
    EXPECT_EQ(info.GetFInfoOf(item), first);
    EXPECT_TRUE(info.HasError());
    // The overflowing run still returned its text; the error it left makes this one empty.
    EXPECT_EQ(info.GetFInfoOf(item), QByteArray());
}

TEST_F(FileInfoTemplateRunTest, NoFileFailsEveryLaterRun) {
    // The template asks nothing of the file, yet a run without one fails, and a valid file
    // afterwards does not recover the object.
    KavioScriptFInfo info(Coded("「A」"));
    EXPECT_EQ(info.GetFInfoOf(FolderItem()), QByteArray());
    EXPECT_EQ(info.GetFInfoOf(Write(QStringLiteral("f"), 1)), QByteArray());
}

TEST_F(FileInfoTemplateRunTest, HandWrittenCodes) {
    const FolderItem item = Write(QStringLiteral("f.txt"), 1);
    struct Row {
        const char* label;
        QByteArray coded;
        QByteArray expected;
        bool failed;
    };
    // The rows marked failed are refused for their header or lengths; 23 bytes is one short of the
    // 24 these take. The others load, and a bad code or reference costs only text. Since the join
    // starts at the top of the stack, "@000@005" meets the bad reference first and gives nothing,
    // while "@005@000" has already joined "A".
    const Row rows[] = {
        {"unknown code word", HandCoded("@000ABCD@001", "0005A0005B"), "AB", false},
        {"extension code", HandCoded("EXTE", ""), "txt", false},
        {"reference past the literals", HandCoded("@000@005", "0005A"), "", false},
        {"reference past the literals in the final join", HandCoded("@005@000", "0005A"), "A", false},
        {"record past the end of the table", HandCoded("@000", "0009A"), "", false},
        {"code word cut off", HandCoded("@000NAM", "0005A"), "", false},
        {"operator on an empty stack", HandCoded("LEFT@000", "0005A"), "A", false},
        {"empty", QByteArray(), "", true},
        {"23 bytes", QByteArray("KSCR0100TEXTFINF0008000"), "", true},
        {"wrong header", QByteArray("KSCR0200TEXTFINF00080000"), "", true},
        {"length past the end", QByteArray("KSCR0100TEXTFINF00200004NAME"), "", true},
        {"code length past the end", QByteArray("KSCR0100TEXTFINF00160008NAME"), "", true},
        {"total less than code plus 8", QByteArray("KSCR0100TEXTFINF00100004NAME0005A"), "", true},
        {"length not digits", QByteArray("KSCR0100TEXTFINF00-80000"), "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        KavioScriptFInfo info(row.coded);
        EXPECT_EQ(info.GetFInfoOf(item), row.expected);
        // Asked after the run, so an error raised by loading or by running would show.
        EXPECT_EQ(info.HasError(), row.failed);
    }
}

TEST_F(FileInfoTemplateRunTest, ADateThatCannotBeReadEndsTheRun) {
    // Only names a path; the file is never created, so its date cannot be read.
    const FolderItem gone = root.Child(QStringLiteral("gone.txt"));
    // The final join resolves from the top: "B" is done before the date fails.
    EXPECT_EQ(Run("「A」[修正日]「B」", gone), QStringLiteral("B"));
    // With a modifier on the date even "B" is lost, unlike in the plain form above.
    EXPECT_EQ(Run("「A」[修正日]を簡単に「B」", gone), QString());
}
