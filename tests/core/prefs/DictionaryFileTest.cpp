/*
 * Checks a dictionary kept in a file as a format line followed by its archive: the round trip, the
 * accepted forms of the line, and the protection of files that could not be read. Load and Save
 * return false on success and true when nothing was read or written, so the expectations look
 * inverted. The constructor also loads an existing file, which is why some tests read entries
 * without calling Load.
 */
#include "core/archive/DictionaryServices.h"
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/prefs/DictionaryFile.h"
#include "core/prefs/SafeSave.h"
#include "runtime/RuntimeException.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

using test::ReadAll;
using test::WriteAll;
// A dictionary whose archive's first byte (the low byte of its length) is
// the given one.
DictionaryRef DictionaryWithFirstByte(char first) {
    auto d = Dictionary::Create();
    // A longer text makes a longer archive, so trying texts of 0 to 599 characters changes the low
    // byte until it matches. The result is null if none does.
    for (int n = 0; n < 600; ++n) {
        d->SetValue("Item", QString(n, 'x'));
        if (DictionaryServices::Dictionary_Description(d).at(0) == first) return d;
    }
    return nullptr;
}

} // namespace

TEST(DictionaryFile, SaveThenLoad) {
    QTemporaryDir dir;
    const QString path = dir.filePath("list.pickup");
    DictionaryFile file{FolderItem(path)};
    EXPECT_EQ(file.GetDictionary()->Count(), 0);
    EXPECT_TRUE(file.Load()); // nothing there yet
    // Each call hands out the same dictionary, so a value set through it is part of the next Save.
    EXPECT_EQ(file.GetDictionary(), file.GetDictionary());
    file.Set("Count", 2);
    file.GetDictionary()->SetValue("Name", QString::fromUtf8("お気に入り"));
    EXPECT_FALSE(file.Save()); // written
    EXPECT_TRUE(ReadAll(path).startsWith("!Format=[Dic]\n"));
    // The format line is 13 characters and a line feed, so the archive begins at offset 14.
    EXPECT_EQ(ReadAll(path).mid(14), DictionaryServices::Dictionary_Description(file.GetDictionary()));

    DictionaryFile back{FolderItem(path)};
    EXPECT_FALSE(back.Load());
    // Stored as "Count" and read as "count": keys ignore case.
    EXPECT_EQ(back.Get("count").IntegerValue(), 2);
    EXPECT_EQ(back.Get("Name").StringValue(), QString::fromUtf8("お気に入り"));
    EXPECT_THROW(back.Get("Absent"), KeyNotFoundException);

    // Without a file there is nowhere to read or write, and both calls say so by returning true.
    DictionaryFile none{FolderItem()};
    EXPECT_TRUE(none.Save());
    EXPECT_TRUE(none.Load());
}

TEST(DictionaryFile, FormatLine) {
    QTemporaryDir dir;
    // The archive begins with a space, not CR or LF, so the line end of each case below is exactly
    // what the case spells out.
    const QByteArray body = DictionaryServices::Dictionary_Description(DictionaryWithFirstByte('\x20'));
    struct Case {
        QByteArray contents;
        bool loads;
        int64_t count;
    };
    // The line is matched without regard to case and may end in LF, CR LF, CR or the end of the
    // file. A space before or after it, or another format name, makes the file foreign.
    const Case cases[] = {
        {"!Format=[Dic]\n" + body, true, 1},
        {"!FORMAT=[DIC]\n" + body, true, 1},
        {"!Format=[Dic]\r\n" + body, true, 1},
        {"!Format=[Dic]\r" + body, true, 1},
        {"!Format=[Dic]", true, 0},
        {"!Format=[Dic]\n", true, 0},
        {"!Format=[Dic] \n" + body, false, 0},
        {" !Format=[Dic]\n" + body, false, 0},
        {"!Format=[PlanePrefs]\n" + body, false, 0},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath("f.pickup");
        WriteAll(path, c.contents);
        DictionaryFile file{FolderItem(path)};
        EXPECT_EQ(file.Load(), !c.loads) << c.contents.left(20).toStdString();
        EXPECT_EQ(file.GetDictionary()->Count(), c.count) << c.contents.left(20).toStdString();
        if (!c.loads) {
            // Not ours: never written over.
            file.Set("New", 1);
            EXPECT_TRUE(file.Save());
            EXPECT_EQ(ReadAll(path), c.contents);
        }
    }
    // An empty file reads as nothing and holds nothing to protect.
    WriteAll(dir.filePath("empty.pickup"), QByteArray());
    DictionaryFile empty{FolderItem(dir.filePath("empty.pickup"))};
    EXPECT_TRUE(empty.Load());
    EXPECT_FALSE(empty.Save());
}

TEST(DictionaryFile, ArchivesBeginningWithLineEndBytesLoad) {
    QTemporaryDir dir;
    const QString path = dir.filePath("f.pickup");
    // An archive beginning with LF after a line ended by CR looks like one CR LF. Taking that LF
    // as part of the line end would shift the whole archive by one byte.
    for (char first : {'\n', '\r'}) {
        const DictionaryRef d = DictionaryWithFirstByte(first);
        ASSERT_TRUE(d);
        DictionaryFile file{FolderItem(path)};
        file.GetDictionary()->SetValue("Item", d->Value("Item"));
        ASSERT_FALSE(file.Save());
        DictionaryFile back{FolderItem(path)};
        EXPECT_EQ(back.Get("Item").StringValue(), d->Value("Item").StringValue()) << int(first);

        // Files ended by CR or CR LF (not written by us) load as well.
        const QByteArray archive = DictionaryServices::Dictionary_Description(d);
        for (const QByteArray& eol : {QByteArray("\r"), QByteArray("\r\n")}) {
            WriteAll(path, "!Format=[Dic]" + eol + archive);
            DictionaryFile other{FolderItem(path)};
            EXPECT_EQ(other.Get("Item").StringValue(), d->Value("Item").StringValue()) << int(first);
        }
    }
}

TEST(DictionaryFile, ADamagedFileIsNeverWrittenBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("f.pickup");
    // The first byte is the low byte of the length, so the archive claims at least 0x40 = 64 bytes
    // while 8 are there, and reading runs out of bounds.
    const QByteArray damaged = "!Format=[Dic]\n" + test::FromHex("40 00 00 00 84 03 0E 00");
    WriteAll(path, damaged);
    EXPECT_THROW(DictionaryFile{FolderItem(path)}, OutOfBoundsException);

    // The constructor throws on the damaged file, so the object is made for a file that does not
    // exist and pointed at the damaged one afterwards.
    DictionaryFile file{FolderItem(dir.filePath("other.pickup"))};
    file.SetFile(FolderItem(path));
    EXPECT_THROW(file.Load(), OutOfBoundsException);
    EXPECT_EQ(file.GetDictionary()->Count(), 0);
    // The protection must outlast the exception. Otherwise the new entry would be saved over
    // contents that were never read.
    EXPECT_TRUE(file.IsProtected());
    file.Set("Entry", 1);
    EXPECT_TRUE(file.Save());
    EXPECT_EQ(ReadAll(path), damaged);

    // First record not a dictionary: nothing read, nothing written over.
    const QByteArray integer = "!Format=[Dic]\n" + test::FromHex("0E 00 00 00 02 00 07 00 00 00 00 00 00 00");
    WriteAll(path, integer);
    EXPECT_TRUE(file.Load());
    EXPECT_TRUE(file.Save());
    EXPECT_EQ(ReadAll(path), integer);

    // Pointed at another file, it saves there; deleted through it, it may
    // write its own file again.
    file.SetFile(FolderItem(dir.filePath("new.pickup")));
    EXPECT_FALSE(file.Save());
    // Protection belongs to the file and not to the object: going back to the unread file refuses
    // the save again, although the save elsewhere worked.
    file.SetFile(FolderItem(path));
    EXPECT_TRUE(file.Save());
    file.Delete();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(file.Save());
}

TEST(DictionaryFile, DeleteKeepsTheEntriesAndAFailedSaveKeepsTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("f.pickup");
    DictionaryFile file{FolderItem(path)};
    file.Set("A", "1");
    ASSERT_FALSE(file.Save());
    const QByteArray before = ReadAll(path);
    // Delete removes only the file. The entries stay in memory, so the next Save writes the same
    // bytes again.
    file.Delete();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(file.Get("A").StringValue(), "1");
    ASSERT_FALSE(file.Save());
    EXPECT_EQ(ReadAll(path), before);

    file.Set("B", QString(3000, 'b'));
    const auto prompter = std::make_shared<ScriptedPrompter>();
    const ModMessage::ScopedPrompter scope(prompter);
    // The failed save puts up a message, so its answer has to be queued before Save is called.
    prompter->AnswerMessage(MessageButton::Action);
    {
        // The fault ends with this block, so the checks after it see normal file access.
        SafeSave::ScopedWriteFault fault(16);
        EXPECT_TRUE(file.Save());
    }
    EXPECT_EQ(prompter->MessageTexts().size(), 1) << "the failed save is told once";
    EXPECT_EQ(ReadAll(path), before);
    // Hidden files are listed too, so that a leftover temporary file with a leading dot would be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"f.pickup"});
}
