// The archives of the backup and move tasks: byte-exact, read back, rebuilt by
// Task::Copy through the registry, and ignored without their marker.
#include "support/TestSupport.h"
#include "core/archive/DictionaryServices.h"
#include "fileops/FileMngError.h"
#include "fileops/FileOps.h"
#include "fileops/TBackupFile.h"
#include "fileops/TMoveFile.h"
#include "messages/MC.h"
#include "runtime/FolderItemObject.h"

#include <QtCore/QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace kavio::test {
namespace {

// The tests here work on paths alone unless they make a folder of their own, so the suite does
// without the temporary-folder fixture. A task is turned into bytes by Archive, the bytes are read
// into another task by InitWithArchive, and the parameters of both are compared.
class FileTaskArchive : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. Copy finds the task's class through the
    // registry, so the registration has to be done before any test calls it.
    static void SetUpTestSuite() { FileOps::Init(); }
};

// Built during static initialisation, before the suite is set up. No such file needs to exist:
// archiving and reading back deal with the path, not with what is on the disk.
const FolderItem kPhoto = FolderItem::FromNativeBytes("/p/photo.jpg");

TEST_F(FileTaskArchive, BackupArchiveBytes) {
    EXPECT_TRUE(TBackupFile().Archive().isEmpty());  // no file, no dictionary
    // The whole archive is compared as hex text, so a change in the order of the keys, in a length
    // or in the encoding of the path fails the test even when the archive could still be read
    // back.
    EXPECT_EQ(Hex(TBackupFile(kPhoto).Archive()),
              QStringLiteral("42 00 00 00 84 03 "
                             "17 00 00 00 08 00 43 6C 61 73 73 3A 54 42 61 63 6B 75 70 46 69 6C 65 "
                             "07 00 00 00 0B 00 01 "
                             "0C 00 00 00 08 00 50 61 72 61 6D 46 "
                             "12 00 00 00 08 00 2F 70 2F 70 68 6F 74 6F 2E 6A 70 67"));
}

TEST_F(FileTaskArchive, MoveArchiveBytes) {
    // A move without paths still writes its marker, unlike the backup without a file above, whose
    // archive is empty.
    EXPECT_EQ(Hex(TMoveFile().Archive()),
              QStringLiteral("22 00 00 00 84 03 "
                             "15 00 00 00 08 00 43 6C 61 73 73 3A 54 4D 6F 76 65 46 69 6C 65 "
                             "07 00 00 00 0B 00 01"));
    // With both paths set, each key is followed by its value, source before destination, and the
    // order is part of what is compared.
    EXPECT_EQ(Hex(TMoveFile(FolderItem::FromNativeBytes("/p/a.png"), FolderItem::FromNativeBytes("/p/a.jpg")).Archive()),
              QStringLiteral("5E 00 00 00 84 03 "
                             "15 00 00 00 08 00 43 6C 61 73 73 3A 54 4D 6F 76 65 46 69 6C 65 "
                             "07 00 00 00 0B 00 01 "
                             "11 00 00 00 08 00 50 61 72 61 6D 53 6F 75 72 63 65 "
                             "0E 00 00 00 08 00 2F 70 2F 61 2E 70 6E 67 "
                             "0F 00 00 00 08 00 50 61 72 61 6D 44 65 73 74 "
                             "0E 00 00 00 08 00 2F 70 2F 61 2E 6A 70 67"));
}

TEST_F(FileTaskArchive, ReadBackAndCopiedThroughTheRegistry) {
    const FolderItem unicode = FolderItem(QStringLiteral("/p/写真 1.jpg"));
    // The escape ends at the dot because a dot is no hex digit; a letter from a to f in its place
    // would be taken into the escape. The byte does not survive a trip through UTF-8 text, so this
    // item shows that the archive carries the path as bytes.
    const FolderItem latin1 = FolderItem::FromNativeBytes("/p/caf\xe9.jpg");  // a name that is no UTF-8
    for (const FolderItem& item : {kPhoto, unicode, latin1}) {
        TBackupFile backup;
        // The archive comes from a temporary task that is gone by the next line, so the bytes are
        // the one link between the two tasks.
        backup.InitWithArchive(TBackupFile(item).Archive());
        EXPECT_EQ(backup.ParamF(), item) << item.PathBytes().constData();
    }

    auto move = std::make_shared<TMoveFile>(kPhoto, unicode);
    // Copy returns the general task type. The cast below succeeds only if the registry has made a
    // real TMoveFile, not some other task with the same parameters.
    const TaskRef copy = move->Copy();
    auto copied = std::dynamic_pointer_cast<TMoveFile>(copy);
    ASSERT_TRUE(copied);
    // A copy that handed back the same object would pass all the parameter checks, so the
    // addresses are compared too.
    EXPECT_NE(copied.get(), move.get());
    EXPECT_EQ(copied->ParamSource(), kPhoto);
    EXPECT_EQ(copied->ParamDest(), unicode);
    EXPECT_EQ(copied->TaskName(), MC::Act_Move());

    auto backupCopy = std::dynamic_pointer_cast<TBackupFile>(std::make_shared<TBackupFile>(kPhoto)->Copy());
    ASSERT_TRUE(backupCopy);
    EXPECT_EQ(backupCopy->ParamF(), kPhoto);
}

TEST_F(FileTaskArchive, DictionariesWithoutTheirMarkerAreIgnored) {
    auto d = Dictionary::Create();
    // The paths differ from the one the tasks are made with, so a key read in spite of the missing
    // marker shows up as a changed parameter.
    d->SetValue(Variant("ParamF"), Variant("/p/other.jpg"));
    d->SetValue(Variant("ParamSource"), Variant("/p/other.jpg"));
    d->SetValue(Variant("ParamDest"), Variant("/p/other.jpg"));
    // A marker with one letter too many: it begins like the right one, so a check of the beginning
    // alone would let it through.
    d->SetValue(Variant("Class:TMoveFileX"), Variant(true));
    const QByteArray unmarked = DictionaryServices::Dictionary_Description(d);

    TBackupFile backup(kPhoto);
    backup.InitWithArchive(unmarked);
    // An ignored archive leaves the task as it was; it does not clear the file it already had.
    EXPECT_EQ(backup.ParamF(), kPhoto);
    TMoveFile move(kPhoto, kPhoto);
    move.InitWithArchive(unmarked);
    EXPECT_EQ(move.ParamSource(), kPhoto);
    EXPECT_EQ(move.ParamDest(), kPhoto);
    // The other task's marker does not count either.
    move.InitWithArchive(TBackupFile(FolderItem::FromNativeBytes("/p/b.jpg")).Archive());
    EXPECT_EQ(move.ParamSource(), kPhoto);
    // The marker with some keys: only those are read; letter case of keys is ignored.
    auto partial = Dictionary::Create();
    partial->SetValue(Variant("class:tmovefile"), Variant(true));
    partial->SetValue(Variant("ParamDest"), Variant("/p/d.jpg"));
    move.InitWithArchive(DictionaryServices::Dictionary_Description(partial));
    // The partial dictionary has no source, so the source keeps its earlier value while the
    // destination changes to /p/d.jpg.
    EXPECT_EQ(move.ParamSource(), kPhoto);
    EXPECT_EQ(move.ParamDest(), FolderItem::FromNativeBytes("/p/d.jpg"));
}

TEST_F(FileTaskArchive, AMoveRestoredWithOnlyADestinationTakesItsSourceFromTheParameter) {
    QTemporaryDir tmp;
    const FolderItem root(tmp.path());
    const FolderItem src = root.Child(QStringLiteral("a.png"));
    ASSERT_TRUE(WriteAll(src.NativePath(), "png"));
    auto only = Dictionary::Create();
    only->SetValue(Variant("Class:TMoveFile"), Variant(true));
    only->SetValue(Variant("ParamDest"), Variant(root.Child(QStringLiteral("a.jpg")).NativePath()));
    const QByteArray archive = DictionaryServices::Dictionary_Description(only);

    auto failing = std::make_shared<TMoveFile>();
    // This task has a destination but no source, and Run gets no parameter, so it fails before
    // moving anything. The file is therefore still there for the second task below.
    failing->InitWithArchive(archive);
    EXPECT_TRUE(failing->ParamSource().IsNull());
    EXPECT_TRUE(failing->Run().IsNil());
    EXPECT_EQ(failing->ErrorCode(), TMoveFile::ErrorMissing);

    auto task = std::make_shared<TMoveFile>();
    task->InitWithArchive(archive);
    // The same archive, now with a file handed to Run: the missing source is filled from the
    // parameter and a.png becomes a.jpg.
    EXPECT_EQ(FolderItemObject::FromVariant(task->Run(FolderItemObject::ToVariant(src))),
              root.Child(QStringLiteral("a.jpg")));
    EXPECT_EQ(task->ErrorCode(), 0);
}

TEST(FileMngError, CodesFromTheRuntimeAndTheEngine) {
    struct Case {
        int runtime, code;
    } runtime[] = {{0, 0}, {100, 1}, {101, 1}, {102, 6}, {104, 6}, {105, 2}, {103, 1000}, {106, 1000}, {7, 1000}};
    for (const Case& c : runtime) EXPECT_EQ(FileMngError::FromRuntimeCode(c.runtime), c.code) << c.runtime;
    struct ErrCase {
        int err, code;
    } errs[] = {{0, 0},        {ENOENT, 1},  {EACCES, 6},    {EROFS, 6},   {EBUSY, 6},   {ENAMETOOLONG, 2},
                {ENOSPC, 11},  {EDQUOT, 11}, {ECANCELED, 999}, {ENOMEM, 1000}, {EIO, 1000}};
    for (const ErrCase& c : errs) EXPECT_EQ(FileMngError::FromErrno(c.err), c.code) << c.err;
    EXPECT_EQ(FileMngError::VolumeFullText(QStringLiteral("Photos")), MC::FillMsg(MC::Msg_FileAction_VolumeFull(), QStringLiteral("Photos")));
    // Needed beside the line above: if the message lost its placeholder, both sides there would
    // still be equal, but the volume's name would be missing.
    EXPECT_TRUE(FileMngError::VolumeFullText(QStringLiteral("Photos")).contains(QStringLiteral("Photos")));
    EXPECT_NE(MC::Msg_FileAction_VolumeFull(), MC::Msg_FileAction_CannotWriteDir());
}

} // namespace
} // namespace kavio::test
