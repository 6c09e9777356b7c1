// Settings documents and list files reached by the bytes of their names: a
// name that is not UTF-8 is read, replaced and deleted as itself, and no
// file appears at its decoded name.
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/prefs/DictionaryFile.h"
#include "core/prefs/ItemFile.h"
#include "core/prefs/PlanePrefs.h"
#include "core/prefs/SafeSave.h"
#include "support/FileTreeSupport.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kavio {
namespace {

// One file name, with an optional folder, that is not valid UTF-8. Each test runs through all
// cases in the same temporary folder and empties it in between.
struct ByteNameCase {
    const char* label;
    QByteArray folder; // below the temporary folder; empty: none
    QByteArray name;
};

// Names as other programs leave them: a lone 0xFF, a Latin-1 "é" (0xE9),
// in the name and in the folder above it. Each decodes to U+FFFD.
const std::vector<ByteNameCase> kByteNames = {
    {"0xFF in the name", "", "p\xff.ppref"},
    {"0xE9 in the name", "", "l\xe9.pickup"},
    {"0xFF in the folder", "d\xff", "list.pickup"},
};

class ItemFileTest : public ::testing::Test {
protected:
    // The case's file (not made), its folder made.
    FolderItem Place(const ByteNameCase& c) const {
        QByteArray folder = Root();
        if (!c.folder.isEmpty()) {
            folder += '/' + c.folder;
            EXPECT_EQ(::mkdir(folder.constData(), 0700), 0);
        }
        // The path is joined and passed on as bytes. Through a QString the 0xFF would become
        // U+FFFD, and the item would name a different file.
        return FolderItem::FromNativeBytes(folder + '/' + c.name);
    }
    // What the case leaves below the temporary folder when only its file is
    // there.
    static QList<QByteArray> Only(const ByteNameCase& c) {
        // A folder is listed as an entry of its own before its contents: the third case gives
        // "d\xff" and "d\xff/list.pickup".
        if (c.folder.isEmpty()) return {c.name};
        return {c.folder, c.folder + '/' + c.name};
    }
    QByteArray Root() const { return QFile::encodeName(dir_.path()); }
    // Leftovers of one case would show up in the next one's listing, which is compared as a whole.
    void Empty() const {
        for (const QByteArray& name : test::NamesUnder(Root())) test::RemoveTree(Root() + '/' + name);
    }

    QTemporaryDir dir_;
    // Members are destroyed in reverse order, so this one goes before dir_, whose own removal
    // works with decoded names. Keep it declared after dir_.
    test::ScopedTreeRemoval removal_{QFile::encodeName(dir_.path())};
};

TEST_F(ItemFileTest, ReadsAndReplacesTheFileItsBytesName) {
    for (const ByteNameCase& c : kByteNames) {
        SCOPED_TRACE(c.label);
        const FolderItem file = Place(c);
        ASSERT_TRUE(test::WriteBytes(file.PathBytes(), "old"));
        // Set explicitly so that the later check does not depend on the umask. A replacement file
        // made with default permissions would usually differ from 0600.
        ASSERT_EQ(::chmod(file.PathBytes().constData(), 0600), 0);
        QByteArray read;
        EXPECT_EQ(ItemFile::Read(file, &read), 0);
        EXPECT_EQ(read, "old");

        QString why;
        EXPECT_TRUE(ItemFile::WriteAtomically(file, "new", &why)) << why.toStdString();
        EXPECT_EQ(ItemFile::Read(file, &read), 0);
        EXPECT_EQ(read, "new");
        // The mask leaves out the file type, which shares the mode field with the permission bits.
        EXPECT_EQ(file.Stat().mode & 07777, 0600u) << "the file's permission bits stay";
        EXPECT_EQ(test::NamesUnder(Root()), Only(c)) << "nothing at the decoded name, no temporary file";
        Empty();
    }
}

TEST_F(ItemFileTest, AFailedWriteKeepsTheOldFileAndLeavesNothing) {
    for (const ByteNameCase& c : kByteNames) {
        SCOPED_TRACE(c.label);
        const FolderItem file = Place(c);
        ASSERT_TRUE(test::WriteBytes(file.PathBytes(), "old"));
        const auto prompter = std::make_shared<ScriptedPrompter>();
        const ModMessage::ScopedPrompter scope(prompter);
        // The failing write asks the prompter, so the answer must be waiting before it starts.
        prompter->AnswerMessage(MessageButton::Action);
        {
            SafeSave::ScopedWriteFault fault(1);
            QString why;
            // Failure is reported twice over: by the result, and by a reason in why.
            EXPECT_FALSE(ItemFile::WriteAtomically(file, "new", &why));
            EXPECT_FALSE(why.isEmpty());
        }
        EXPECT_EQ(prompter->MessageTexts().size(), 1) << "told once";
        QByteArray read;
        EXPECT_EQ(ItemFile::Read(file, &read), 0);
        EXPECT_EQ(read, "old");
        EXPECT_EQ(test::NamesUnder(Root()), Only(c));
        Empty();
    }
}

TEST_F(ItemFileTest, OnlyPlainFilesAreRead) {
    // Filled beforehand, so that a failed read has to clear the buffer and cannot pass off old
    // contents as the file's.
    QByteArray read = "stale";
    // Read returns 0 on success and an errno value otherwise.
    EXPECT_EQ(ItemFile::Read(FolderItem::FromNativeBytes(Root() + "/gone\xff"), &read), ENOENT);
    EXPECT_TRUE(read.isEmpty());
    EXPECT_EQ(ItemFile::Read(FolderItem::FromNativeBytes(Root()), &read), EISDIR);
    // Opening a FIFO for reading normally blocks until a writer opens it, and none ever does here.
    // Read therefore has to refuse it without such an open.
    const QByteArray fifo = Root() + "/pipe\xff.ppref";
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(ItemFile::Read(FolderItem::FromNativeBytes(fifo), &read), EINVAL) << "a FIFO is refused, not waited on";
    EXPECT_LT(waited.elapsed(), 5000);
}

TEST_F(ItemFileTest, DictionaryFilesAndSettingsDocumentsGoByTheirBytes) {
    for (const ByteNameCase& c : kByteNames) {
        SCOPED_TRACE(c.label);
        const FolderItem file = Place(c);
        {
            // The block ends the first object, so the entry read back below can only have come
            // from disk.
            DictionaryFile list(file);
            list.Set(int64_t(1), QStringLiteral("entry"));
            EXPECT_FALSE(list.Save()) << "written";
        }
        EXPECT_EQ(test::NamesUnder(Root()), Only(c));
        DictionaryFile back(file);
        EXPECT_EQ(back.Get(int64_t(1)).StringValue(), QStringLiteral("entry"));
        // Deleting by the decoded name would miss the file. The freed name is then used again for
        // a settings document.
        back.Delete();
        EXPECT_FALSE(file.Exists());

        ASSERT_TRUE(test::WriteBytes(file.PathBytes(), "!Format=[PlanePrefs]\n!DocumentName=[Class:ToolBarScript]\n"
                                                       "Script=[Beep]\n"));
        PlanePrefs doc(file);
        // The document's name comes from its second line, not from the file name.
        EXPECT_EQ(doc.Name(), QStringLiteral("Class:ToolBarScript"));
        EXPECT_EQ(doc.GetPrefForKey(QStringLiteral("Script")), QStringLiteral("Beep"));
        // The value comes first and the key second: this sets Script to Quit.
        doc.SetPrefWithKey(QStringLiteral("Quit"), QStringLiteral("Script"));
        // Here true means saved, the opposite of DictionaryFile::Save above.
        EXPECT_TRUE(doc.Save());
        // A new object reads the file again, so the value is seen to have reached the disk and not
        // just doc.
        EXPECT_EQ(PlanePrefs(file).GetPrefForKey(QStringLiteral("Script")), QStringLiteral("Quit"));
        EXPECT_EQ(test::NamesUnder(Root()), Only(c));
        Empty();
    }
}

} // namespace
} // namespace kavio
