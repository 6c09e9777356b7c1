/*
 * Exercises a pick-up list kept on disk as a dictionary file: filled by drops, saved, reopened,
 * and read from odd, self-referring or unreadable contents. Each test makes real files in its own
 * temporary directory, opens the list through KavioPickupFile::Open and checks entry names or raw
 * bytes. The harder cases bypass the list class and write a Dictionary with integer keys from 1
 * through DictionaryFile. Opening a file whose list is still held gives the same object, so a test
 * that needs a fresh read drops its handle first.
 */
#include "model/kinds/KavioPickupFile.h"

#include "core/prefs/DictionaryFile.h"
#include "model/kinds/KavioPickUpFolder.h"
#include "model/ModelClasses.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

class KavioPickupFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ModelClasses::RegisterArchiveClasses();
        // A fatal failure here makes gtest skip the test body, so no test runs without its
        // directory.
        ASSERT_TRUE(dir.isValid());
    }
    // Opening for writing is enough to create the file, empty. Append skips items that are not on
    // disk, so dropped files have to be made first.
    FolderItem Touch(const QString& name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return FolderItem(dir.filePath(name));
    }
    // Gives an empty array when the file cannot be opened, so a missing file and an empty one look
    // alike to the caller.
    static QByteArray Bytes(const FolderItem& file) {
        QFile f(file.NativePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QStringList Names(const KavioPickupFileRef& list) {
        QStringList names;
        for (const KavioFileRef& e : list->List()) names << e->TrueFolderItem().Name();
        return names;
    }
    // Writes a pick-up file holding the dictionary.
    FolderItem WriteList(const QString& name, const DictionaryRef& dict) {
        const FolderItem file(dir.filePath(name));
        QFile f(file.NativePath());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(DictionaryFile::FileContents(dict));
        return file;
    }
    QTemporaryDir dir;
};

TEST_F(KavioPickupFileTest, FilledByDropsDeduplicatedSavedAndReadAgain) {
    const FolderItem a = Touch("a.jpg"), upperA = Touch("A.jpg"), b = Touch("b.png");
    const FolderItem file(dir.filePath("list.pickup"));
    {
        // The file does not exist yet: that gives an empty, undamaged list, not a null one.
        KavioPickupFileRef list = KavioPickupFile::Open(file);
        ASSERT_TRUE(list);
        EXPECT_FALSE(list->IsDamaged());
        EXPECT_TRUE(list->List().empty());
        // Missing items are skipped; a second drop of "a.jpg" leaves the older
        // entry; "A.jpg" is another file (paths compare exactly).
        EXPECT_EQ(list->Append({a, FolderItem(dir.filePath("gone.jpg")), upperA}), 2);
        // Both count, although "a.jpg" is already listed. The list is now a, A, b, a until
        // RemoveDuplicates drops the later "a.jpg"; a second call finds nothing and returns false.
        EXPECT_EQ(list->Append({b, a}), 2);
        EXPECT_TRUE(list->HasUnsavedChanges());
        EXPECT_TRUE(list->RemoveDuplicates());
        EXPECT_FALSE(list->RemoveDuplicates());
        ASSERT_TRUE(list->Save());
        EXPECT_FALSE(list->HasUnsavedChanges());
        EXPECT_EQ(Names(list), QStringList({"a.jpg", "A.jpg", "b.png"}));
        EXPECT_TRUE(Bytes(file).startsWith("!Format=[Dic]\n"));
    }
    KavioPickupFileRef again = KavioPickupFile::Open(file);
    EXPECT_EQ(Names(again), QStringList({"a.jpg", "A.jpg", "b.png"}));
    // An entry whose item went away while the list was closed stays listed.
    ASSERT_TRUE(QFile::remove(b.NativePath()));
    // Without this reset the old handle would still be held while Open runs, and the list in
    // memory would come back instead of the file's contents.
    again.reset();
    again = KavioPickupFile::Open(file);
    EXPECT_EQ(again->List().size(), 3u);
    // Index 1 is "A.jpg". What stays is "a.jpg" and the vanished "b.png", so the size of 2 below
    // shows that a missing item survives saving too.
    ASSERT_EQ(again->Remove({again->List()[1]}), 1);
    ASSERT_TRUE(again->Save());
    again.reset();
    EXPECT_EQ(Names(KavioPickupFile::Open(file)).first(), "a.jpg");
    EXPECT_EQ(KavioPickupFile::Open(file)->List().size(), 2u);
}

TEST_F(KavioPickupFileTest, GapsAndForeignValues) {
    const FolderItem a = Touch("a.jpg"), b = Touch("b.jpg"), c = Touch("c.jpg");
    const DictionaryRef d = Dictionary::Create();
    d->SetValue(Variant(int64_t(1)), Variant(KavioFile::New(a)));
    // A value that is no file is passed over and reading goes on to key 3. The absent key 4 ends
    // the reading, so key 5 is not reached.
    d->SetValue(Variant(int64_t(2)), Variant(QStringLiteral("not a file")));
    d->SetValue(Variant(int64_t(3)), Variant(KavioFile::New(b)));
    d->SetValue(Variant(int64_t(5)), Variant(KavioFile::New(c))); // behind a gap
    const FolderItem file = WriteList("gaps.pickup", d);
    KavioPickupFileRef list = KavioPickupFile::Open(file);
    EXPECT_EQ(Names(list), QStringList({"a.jpg", "b.jpg"}));
    // Saving numbers the entries afresh without gaps: "b.jpg" moves from key 3 to key 2, and the
    // four stored values become two.
    ASSERT_TRUE(list->Save());
    const DictionaryRef written = DictionaryFile::ParseFileContents(Bytes(file));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->Count(), 2);
    EXPECT_TRUE(written->HasKey(Variant(int64_t(2))));
}

TEST_F(KavioPickupFileTest, AListNamingItselfOpensOnceAndHoldsPlainEntries) {
    const FolderItem a = Touch("a.jpg");
    const FolderItem file(dir.filePath("self.pickup"));
    QByteArray bytes;
    {
        // The block releases this object before Open runs, so the list below is built from the
        // bytes alone.
        KavioPickUpFolderRef self = KavioPickUpFolder::New(file);
        const DictionaryRef d = Dictionary::Create();
        d->SetValue(Variant(int64_t(1)), Variant(KavioFile::New(a)));
        d->SetValue(Variant(int64_t(2)), Variant(self)); // archived as the pick-up folder it is
        bytes = DictionaryFile::FileContents(d);
    }
    {
        QFile f(file.NativePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    KavioPickupFileRef list = KavioPickupFile::Open(file);
    ASSERT_EQ(list->List().size(), 2u);
    // The entry naming the list's own file comes back as a plain KavioFile, not as another pick-up
    // folder, though it still points at the same path.
    EXPECT_EQ(list->List()[1]->FullTypeName(), "KavioFile");
    EXPECT_EQ(list->List()[1]->LastKnownItem(), file);
    ASSERT_TRUE(list->Save());
    EXPECT_EQ(Names(KavioPickupFile::Open(file)), QStringList({"a.jpg", "self.pickup"}));
}

TEST_F(KavioPickupFileTest, AnUnreadableFileIsNeverReplaced) {
    const FolderItem a = Touch("a.jpg");
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const DictionaryRef one = Dictionary::Create();
    one->SetValue(Variant(int64_t(1)), Variant(KavioFile::New(a)));
    const QByteArray good = DictionaryFile::FileContents(one);
    // The first lacks the header, the second loses its last 3 bytes, and the third has a valid
    // header line of 14 bytes followed by 5 raw ones, hence the length 19.
    const Case cases[] = {
        {"other.pickup", QByteArray("some other text\n")},
        {"cut.pickup", good.chopped(3)}, // damaged archive
        {"binary.pickup", QByteArray("!Format=[Dic]\n\xff\xff\xff\x7f\x09", 19)},
    };
    for (const Case& c : cases) {
        const FolderItem file(dir.filePath(c.name));
        {
            QFile f(file.NativePath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        KavioPickupFileRef list = KavioPickupFile::Open(file);
        ASSERT_TRUE(list) << c.name;
        EXPECT_TRUE(list->IsDamaged()) << c.name;
        EXPECT_TRUE(list->List().empty()) << c.name;
        // Gives the list a change to write, so that the refusal by Save is put to the test.
        list->Append({a});
        EXPECT_FALSE(list->Save()) << c.name;
        // Released before the bytes are compared, so a write on closing would be caught as well.
        list.reset();
        EXPECT_EQ(Bytes(file), c.bytes) << c.name;
    }
}

TEST_F(KavioPickupFileTest, TwoUsersOfOneFileShareTheirAdditions) {
    const FolderItem a = Touch("a.jpg"), b = Touch("b.jpg");
    const FolderItem file(dir.filePath("shared.pickup"));
    KavioPickupFileRef first = KavioPickupFile::Open(file);
    KavioPickupFileRef second = KavioPickupFile::Open(file);
    // Were these two objects, the second Save would write only "b.jpg" and lose the "a.jpg" saved
    // by the first.
    EXPECT_EQ(first, second);
    first->Append({a});
    ASSERT_TRUE(first->Save());
    second->Append({b});
    ASSERT_TRUE(second->Save());
    first.reset();
    second.reset();
    EXPECT_EQ(Names(KavioPickupFile::Open(file)), QStringList({"a.jpg", "b.jpg"}));
}

} // namespace
