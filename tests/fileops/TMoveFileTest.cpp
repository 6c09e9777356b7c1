// The move task: target names taken meanwhile, missing folders, the item handed
// on, moves across file systems, sources that stay, full disks and races.
#include "FileOpsFixture.h"
#include "support/FaultFileSys.h"
#include "support/FileTreeSupport.h"
#include "support/TestSupport.h"
#include "fileops/TMoveFile.h"
#include "messages/MC.h"
#include "runtime/FolderItemObject.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kavio::test {
namespace {

using TMoveFileTest = FileOpsFixture;

TEST_F(TMoveFileTest, MovesToTheTargetNameOrItsNextFreeVariant) {
    // The source is named a.png and the target a.jpg in the same folder, so this move is in effect
    // a rename. The text and the progress are checked before and after Run, as they change with
    // it.
    const FolderItem png = Write("a.png", "converted");
    auto task = std::make_shared<TMoveFile>(png, At("a.jpg"));
    EXPECT_EQ(task->TaskName(), MC::Act_Move());
    EXPECT_EQ(task->GetStates(), MC::Waiting_r());
    EXPECT_EQ(FolderItemObject::FromVariant(task->Run()), At("a.jpg"));
    EXPECT_EQ(task->ErrorCode(), 0);
    EXPECT_EQ(task->GetProgress(), 100);
    EXPECT_EQ(task->GetStates(), MC::Move());
    EXPECT_FALSE(png.Exists());
    EXPECT_EQ(test::ReadAll(At("a.jpg").NativePath()), QByteArray("converted"));

    // The name taken meanwhile: the next free one, the other item untouched.
    Write("b.png", "second");
    Write("b.jpg", "taken");
    auto second = std::make_shared<TMoveFile>(At("b.png"), At("b.jpg"));
    // The result names the item really made, b_2.jpg, so a following task gets the right file
    // although another target was asked for.
    EXPECT_EQ(FolderItemObject::FromVariant(second->Run()), At("b_2.jpg"));
    EXPECT_EQ(test::ReadAll(At("b.jpg").NativePath()), QByteArray("taken"));
    EXPECT_EQ(test::ReadAll(At("b_2.jpg").NativePath()), QByteArray("second"));
}

TEST_F(TMoveFileTest, MissingItemsFailWithoutTouchingTheSource) {
    // One source serves all the rows, so no row may move or change it; its bytes are read again
    // after each run.
    const FolderItem src = Write("a.png", "a");
    struct Case {
        const char* label;
        FolderItem source, dest;
        Variant param;
    } cases[] = {
        {"target without folder", src, FolderItem::FromNativeBytes("/"), Variant()},
        {"target in a missing folder", src, At("nowhere/a.jpg"), Variant()},
        {"nil target", src, FolderItem(), Variant()},
        {"source gone, nothing handed on", At("gone.png"), At("a.jpg"), Variant()},
        {"source gone, a text handed on", At("gone.png"), At("a.jpg"), Variant(QStringLiteral("a.png"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto task = std::make_shared<TMoveFile>(c.source, c.dest);
        // The last row hands on a text with the source's name. It is not taken for a path: only a
        // file item counts.
        EXPECT_TRUE(task->Run(c.param).IsNil());
        EXPECT_EQ(task->ErrorCode(), TMoveFile::ErrorMissing);
        EXPECT_EQ(task->GetStates(), MC::Waiting_r());
        EXPECT_EQ(test::ReadAll(src.NativePath()), QByteArray("a"));
    }
    // Gone, but the previous task handed on a file item: that one moves.
    auto task = std::make_shared<TMoveFile>(At("gone.png"), At("a.jpg"));
    EXPECT_EQ(FolderItemObject::FromVariant(task->Run(FolderItemObject::ToVariant(src))), At("a.jpg"));
    // The task takes the handed item as its source, and the target stays the one it was made with.
    EXPECT_EQ(task->ParamSource(), src);
    EXPECT_FALSE(src.Exists());
}

TEST_F(TMoveFileTest, AcrossFileSystemsTheSourceGoesOnlyOnceItsCopyIsFlushed) {
    mkdir(At("dest").PathBytes().constData(), 0755);
    const FolderItem src = Write("a.png", QByteArray(3 << 20, 'a'));
    FaultFileSys sys;
    // Makes the rename behave as between two file systems, so the task has to copy the file and
    // then delete the source, although both are in one temporary folder.
    sys.renameAcross = true;
    auto task = std::make_shared<TMoveFile>(src, At("dest/a.jpg"));
    task->SetFileSys(&sys);
    EXPECT_EQ(FolderItemObject::FromVariant(task->Run()), At("dest/a.jpg"));
    EXPECT_EQ(task->ErrorCode(), 0);
    EXPECT_FALSE(src.Exists());
    EXPECT_EQ(At("dest/a.jpg").Length(), 3 << 20);
    const QStringList calls = sys.Calls();
    // An assertion that ends the test, because the two entries are indexed below.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_TRUE(calls[0].startsWith(QLatin1String("syncfs"))) << calls.join(' ').toStdString();
    // The second call names the source. Its place after the flush is the point of the test:
    // deleted earlier, the file could be lost in a power cut while its copy was still in memory.
    EXPECT_TRUE(calls[1].endsWith(QLatin1String("/a.png")));
}

TEST_F(TMoveFileTest, ASourceThatStaysAFullDiskAndARaceAreReportedAsSuch) {
    mkdir(At("dest").PathBytes().constData(), 0755);
    mkdir(At("src").PathBytes().constData(), 0755);
    // All three blocks use this file, so each has to leave it whole: the first by a refused
    // deletion, the others by a failed move.
    const FolderItem src = Write("src/a.png", QByteArray(3 << 20, 'a'));
    {
        FaultFileSys sys;
        sys.renameAcross = true;
        sys.refuseDeleteUnder = At("src").PathBytes();
        auto task = std::make_shared<TMoveFile>(src, At("dest/a.jpg"));
        task->SetFileSys(&sys);
        EXPECT_EQ(FolderItemObject::FromVariant(task->Run()), At("dest/a.jpg"));
        // The copy is complete but the source could not be deleted. The task still hands on the
        // new file and reports the leftover by its code, so a result and an error code can come
        // together.
        EXPECT_EQ(task->ErrorCode(), TMoveFile::ErrorSourceLeft);
        EXPECT_EQ(SnapshotTree(src.PathBytes()), SnapshotTree(At("dest/a.jpg").PathBytes()));
        // Clears the target name. The next block expects an empty folder after its failure, and
        // the last one needs the name to be free at the look-up.
        RemoveTree(At("dest/a.jpg").PathBytes());
    }
    {
        FaultFileSys sys;
        sys.renameAcross = true;
        // The copy breaks off after 1 MiB of 3 MiB. The partial file must be gone from the target
        // folder and the source must keep its full length.
        sys.failAfterBytes = 1 << 20;
        auto task = std::make_shared<TMoveFile>(src, At("dest/a.jpg"));
        task->SetFileSys(&sys);
        EXPECT_TRUE(task->Run().IsNil());
        EXPECT_EQ(task->ErrorCode(), TMoveFile::ErrorVolumeFull);
        EXPECT_TRUE(At("dest").Children().isEmpty());
        EXPECT_EQ(src.Length(), 3 << 20);
    }
    {
        // Another process takes the free name between the look-up and the
        // move: its item is never replaced, nor reported as ours.
        class Interloper : public FaultFileSys {
        public:
            QByteArray path;
            // The other item is written right before the real rename, after the task has looked
            // for a free name. That is the latest moment at which the name can be taken.
            int RenameAt(int fromDir, const char* from, int toDir, const char* to, unsigned flags) override {
                WriteBytes(path, "someone else's");
                return FaultFileSys::RenameAt(fromDir, from, toDir, to, flags);
            }
        } sys;
        sys.path = At("dest/a.jpg").PathBytes();
        auto task = std::make_shared<TMoveFile>(src, At("dest/a.jpg"));
        task->SetFileSys(&sys);
        EXPECT_TRUE(task->Run().IsNil());
        // A name taken at this late point ends the task with a code and no result. A name already
        // taken at the look-up leads to the next free variant instead, as with b_2.jpg.
        EXPECT_EQ(task->ErrorCode(), TMoveFile::ErrorNameTaken);
        EXPECT_EQ(test::ReadAll(At("dest/a.jpg").NativePath()), QByteArray("someone else's"));
        EXPECT_EQ(src.Length(), 3 << 20);
    }
    // Checked once for all three blocks: neither success nor failure may leave a temporary item
    // anywhere below the root.
    EXPECT_TRUE(TempNamesUnder(root.PathBytes()).isEmpty());
}

} // namespace
} // namespace kavio::test
