// The backup task: its names, the backup that is already there (by its bytes),
// a file handed on by the previous task, full disks and cancels.
#include "FileOpsFixture.h"
#include "support/FaultFileSys.h"
#include "support/FileTreeSupport.h"
#include "support/TestSupport.h"
#include "fileops/TBackupFile.h"
#include "messages/MC.h"
#include "runtime/FolderItemObject.h"

#include <QtCore/QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace kavio::test {
namespace {

// The entries below a folder; the folder's own time changes with every
// temporary item made and removed in it.
TreeSnapshot Inside(const FolderItem& folder) {
    TreeSnapshot s = SnapshotTree(folder.PathBytes());
    // The snapshot is keyed by relative path, and the folder itself has the empty one. Without
    // this the comparison before and after a failed backup would fail on the folder's time alone.
    s.erase(QByteArray());
    return s;
}

class TBackupFileTest : public FileOpsFixture {
protected:
    // Latin-1 turns each byte into one character, so names that are no UTF-8 stay distinct. The
    // names are sorted because a folder's listing has no fixed order; the expected lists must be
    // sorted too, with the dot before the underscore: photo_old.jpg comes before photo_old_2.jpg.
    QStringList Names() const {
        QStringList out;
        for (const FolderItem& c : root.Children()) out << QString::fromLatin1(c.NameBytes());
        out.sort();
        return out;
    }
};

TEST_F(TBackupFileTest, BackupNames) {
    struct Case {
        const char* name;
        // The suffix goes before the last dot: a.tar.gz gives a.tar_old.gz. A name without an
        // extension gets a dot at its end, and a dot at the very start begins no extension, so
        // .profile gives .profile_old. with its closing dot.
        const char* backup;
    } cases[] = {{"photo.jpg", "photo_old.jpg"}, {"notes", "notes_old."}, {"a.tar.gz", "a.tar_old.gz"},
                 {".profile", ".profile_old."}, {"caf\xe9.JPG", "caf\xe9_old.JPG"}};
    for (const Case& c : cases) EXPECT_EQ(TBackupFile::BackupName(c.name), QByteArray(c.backup)) << c.name;
}

TEST_F(TBackupFileTest, CopiesBesideTheFileUnderAFreeName) {
    // The case of the stale backup swaps the word "before" for capitals, which changes the bytes
    // but not the length. Another text here must keep that word, or that case turns into one of
    // equal bytes.
    const QByteArray photo = "the picture before the edit";
    struct Case {
        const char* label;
        const char* file;
        std::function<void()> before;
        const char* made;  // the backup made, or nullptr when none is
        QStringList names;
    } cases[] = {
        {"first backup", "photo.jpg", [] {}, "photo_old.jpg", {"photo.jpg", "photo_old.jpg"}},
        {"an old backup of another length", "photo.jpg", [&] { Write("photo_old.jpg", "older"); }, "photo_old_2.jpg",
         {"photo.jpg", "photo_old.jpg", "photo_old_2.jpg"}},
        // Mended: equal length is not enough, the bytes must be equal.
        {"a stale backup of the same length", "photo.jpg",
         [&] { Write("photo_old.jpg", QByteArray(photo).replace("before", "BEFORE")); }, "photo_old_2.jpg",
         {"photo.jpg", "photo_old.jpg", "photo_old_2.jpg"}},
        {"the same bytes already backed up", "photo.jpg", [&] { Write("photo_old.jpg", photo); }, nullptr,
         {"photo.jpg", "photo_old.jpg"}},
        {"a folder of the backup name", "photo.jpg",
         [&] { mkdir(At("photo_old.jpg").PathBytes().constData(), 0755); }, "photo_old_2.jpg",
         {"photo.jpg", "photo_old.jpg", "photo_old_2.jpg"}},
        // A link to the file itself has its bytes, but is no backup: the
        // edit replaces what it leads to.
        {"a link to the file under the backup name", "photo.jpg",
         [&] { symlink("photo.jpg", At("photo_old.jpg").PathBytes().constData()); }, "photo_old_2.jpg",
         {"photo.jpg", "photo_old.jpg", "photo_old_2.jpg"}},
        {"no extension", "notes", [] {}, "notes_old.", {"notes", "notes_old."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case writes the file anew, since the folder is emptied at the end of the loop.
        const FolderItem file = Write(c.file, photo);
        // Set only where the file system takes user attributes; there, the comparison of the
        // backup with the file covers them too.
        if (TakesUserAttributes(root.PathBytes())) setxattr(file.PathBytes().constData(), "user.xdg.tags", "Red", 3, 0);
        // Comes after the writing, which would set a new time. The part below the second,
        // 123456789 ns, shows whether a copied time is kept in full.
        SetMTime(file.PathBytes(), 1500000000123456789LL);
        c.before();
        // Taken after the case's preparation, so it holds the file and whatever was put under the
        // backup name. Both must be unchanged after the run.
        const TreeSnapshot kept = SnapshotTree(root.PathBytes(), true, true);
        auto task = std::make_shared<TBackupFile>(file);
        EXPECT_EQ(task->TaskName(), MC::Act_CreateFile());
        EXPECT_EQ(task->GetStates(), MC::Waiting_r());
        const Variant result = task->Run();
        EXPECT_EQ(task->ErrorCode(), 0);
        // The task hands on the file itself, not the backup, so that the next task works on the
        // original.
        EXPECT_EQ(FolderItemObject::FromVariant(result), file);
        // Holds for the case with the same bytes as well: a backup that need not be made still
        // ends at 100 with code 0.
        EXPECT_EQ(task->GetProgress(), 100);
        EXPECT_EQ(task->GetStates(), MC::FillMsg(MC::CopyX(), QString::fromLatin1(c.file)));
        EXPECT_EQ(Names(), c.names);
        if (c.made) {
            EXPECT_EQ(SnapshotTree(At(c.made).PathBytes()), SnapshotTree(file.PathBytes()));
        }
        // What was there stays as it was.
        for (const auto& [rel, e] : kept)
            if (!rel.isEmpty()) {
                EXPECT_EQ(SnapshotTree(root.PathBytes()).at(rel), e) << rel.constData();
            }
        EXPECT_TRUE(TempNamesUnder(root.PathBytes()).isEmpty());
        // Called by hand so that the next case starts with an empty folder. The call that the test
        // framework makes after the test then finds nothing left to remove.
        TearDown();
    }
}

TEST_F(TBackupFileTest, AFileGoneIsTakenFromTheParameterElseFails) {
    const FolderItem handed = Write("handed.jpg", "handed on");
    auto task = std::make_shared<TBackupFile>(At("gone.jpg"));
    const Variant result = task->Run(FolderItemObject::ToVariant(handed));
    EXPECT_EQ(task->ErrorCode(), 0);
    // The handed file replaces the missing one in the task, so the backup is named after it:
    // handed_old.jpg, not gone_old.jpg.
    EXPECT_EQ(task->ParamF(), handed);
    EXPECT_EQ(FolderItemObject::FromVariant(result), handed);
    EXPECT_EQ(test::ReadAll(At("handed_old.jpg").NativePath()), QByteArray("handed on"));

    // Nothing handed on, a text that is no file item, and a file item that does not exist: none of
    // them can stand in for the missing file.
    for (const Variant& param : {Variant(), Variant(QStringLiteral("/not/an/item")), FolderItemObject::ToVariant(At("x"))}) {
        auto failing = std::make_shared<TBackupFile>(At("gone.jpg"));
        EXPECT_TRUE(failing->Run(param).IsNil());
        EXPECT_EQ(failing->ErrorCode(), TBackupFile::ErrorMissing);
        EXPECT_TRUE(failing->HasError());
        // The task fails before it starts copying, so its text and its progress are still those of
        // a waiting task.
        EXPECT_EQ(failing->GetStates(), MC::Waiting_r());
        EXPECT_EQ(failing->GetProgress(), 0);
    }
}

// A system-call seam that cancels the task once the first chunk is written.
class CancelAfterFirstChunk : public FaultFileSys {
public:
    Task* task = nullptr;
    // The chunk is copied first and its own result returned, so the task sees a successful write
    // and must notice the cancel by itself. An error returned here would test the failure path
    // instead.
    int CopyRange(int in, int out, size_t length, size_t* copied) override {
        int e = FaultFileSys::CopyRange(in, out, length, copied);
        if (task) task->ReqCancel();
        return e;
    }
};

TEST_F(TBackupFileTest, AFullDiskOrACancelLeavesNoBackupAndSaysWhy) {
    const FolderItem file = Write("photo.jpg", QByteArray(20 << 20, 'p'));
    const TreeSnapshot before = Inside(root);
    {
        FaultFileSys sys;
        // The disk is full after 1 MiB of the 20 MiB, so a part of the copy has been written when
        // the error comes and has to be removed again.
        sys.failAfterBytes = 1 << 20;
        auto task = std::make_shared<TBackupFile>(file);
        task->SetFileSys(&sys);
        EXPECT_TRUE(task->Run().IsNil());
        EXPECT_EQ(task->ErrorCode(), TBackupFile::ErrorVolumeFull);
        EXPECT_LT(task->GetProgress(), 100);
        EXPECT_EQ(Inside(root), before);
    }
    {
        CancelAfterFirstChunk sys;
        // A clone would make the copy without going through CopyRange, and the cancel would then
        // never be asked for.
        sys.refuseClone = true;
        auto task = std::make_shared<TBackupFile>(file);
        sys.task = task.get();
        task->SetFileSys(&sys);
        EXPECT_TRUE(task->Run().IsNil());
        // A cancel has the general task code, distinct from the codes for a missing file or a full
        // volume.
        EXPECT_EQ(task->ErrorCode(), Task::ErrorCanceled);
        EXPECT_EQ(Inside(root), before);
    }
}

TEST_F(TBackupFileTest, ProgressReadFromAnotherThreadRisesTo100) {
    const FolderItem file = Write("big.jpg", QByteArray(64 << 20, 'b'));
    FaultFileSys sys;
    sys.refuseClone = true;  // chunks, so there is something to watch
    auto task = std::make_shared<TBackupFile>(file);
    task->SetFileSys(&sys);
    std::atomic<bool> done{false};
    // A plain bool is enough: only the reader thread writes it, and it is read here after that
    // thread has been joined.
    bool fell = false;
    std::thread reader([&] {
        int last = 0;
        while (!done.load()) {
            const int now = task->GetProgress();
            // Once set it stays set, so a single step back or a value above 100 anywhere in the
            // run is remembered.
            fell = fell || now < last || now > 100;
            last = now;
            (void)task->GetStates();
        }
    });
    std::thread worker([&] {
        task->Run();
        done.store(true);
    });
    // The worker goes first because it sets the flag that ends the reader's loop; waiting for the
    // reader first would come to the same, but only through the worker's end.
    worker.join();
    reader.join();
    EXPECT_FALSE(fell);
    EXPECT_EQ(task->GetProgress(), 100);
    EXPECT_EQ(task->ErrorCode(), 0);
}

} // namespace
} // namespace kavio::test
