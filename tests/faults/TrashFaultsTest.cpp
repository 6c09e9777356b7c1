// Move to Trash of two pictures, and their way back out of the Trash (moved
// from its window into their folder), with each write-path call failing in
// turn: each picture is whole in its folder or whole in the Trash with its
// entry, and a picture that did not go (or come back) is told.
#include "FaultFixture.h"

#include "fileops/copymove/CopyMoveExecutor.h"
#include "model/kinds/KavioTrashFolder.h"
#include "platform/desktop/Trash.h"

namespace kavio::faults {
namespace {

using TrashFaultsTest = FaultFixture;

TEST_F(TrashFaultsTest, MoveToTrash) {
    Operation op;
    op.name = QStringLiteral("Move to Trash");
    op.roots = Roots();
    op.setup = [this] {
        Reset();
        WritePictures();
    };
    op.run = [this] {
        const ViewerInterfaceRef viewer = PicturesWindow();
        TrashAll(viewer);
        viewer->Close();
    };
    op.told = [this] { return Told(); };
    op.unit = PictureUnits();
    op.normalise = &WithoutDate;
    ExpectKept(RunFaultLoop(op));
}

TEST_F(TrashFaultsTest, BackOutOfTheTrash) {
    Operation op;
    op.name = QStringLiteral("out of the Trash");
    op.roots = Roots();
    op.setup = [this] {
        Reset();
        WritePictures();
        for (const char* name : {"/a.png", "/b.jpg"})
            ASSERT_EQ(desktop::MoveToTrash(FolderItem::FromNativeBytes(Pics() + name)).error, 0);
    };
    op.run = [this] {
        const QList<FolderItem> trashed = {FolderItem::FromNativeBytes(Trash() + "/files/a.png"),
                                           FolderItem::FromNativeBytes(Trash() + "/files/b.jpg")};
        CopyMoveExecutor::CopyMove(trashed, FolderItem::FromNativeBytes(Pics()), false, false, true, nullptr);
    };
    op.told = [this] { return Told(); };
    op.unit = PictureUnits();
    op.normalise = &WithoutDate;
    // A picture back in its folder whose entry could not be removed is told.
    ExpectKept(RunFaultLoop(op));
}

// A picture taken out of the Trash whose entry cannot be removed (the
// entry's unlink refused): the move is told, naming the picture, and the
// entry goes the next time the Trash is read, while an entry whose item is
// still there stays.
TEST_F(TrashFaultsTest, AnEntryLeftByAMoveOutIsToldAndGoesWhenTheTrashIsRead) {
    if (!Shim::Loaded()) GTEST_SKIP() << "the fault shim is not loaded";
    Reset();
    WritePictures();
    for (const char* name : {"/a.png", "/b.jpg"})
        ASSERT_EQ(desktop::MoveToTrash(FolderItem::FromNativeBytes(Pics() + name)).error, 0);
    // The first call that writes in info/ is the removal of a.png's entry.
    Shim::Arm({Trash() + "/info"}, 1, EACCES);
    CopyMoveExecutor::CopyMove({FolderItem::FromNativeBytes(Trash() + "/files/a.png")},
                               FolderItem::FromNativeBytes(Pics()), false, false, true, nullptr);
    Finish();
    const QString failed = Shim::FirstFailed();
    Shim::Disarm();
    EXPECT_TRUE(failed.startsWith(QStringLiteral("unlink")) && failed.endsWith(QStringLiteral("/a.png.trashinfo")))
        << failed.toStdString();
    EXPECT_TRUE(QFile::exists(QFile::decodeName(Pics() + "/a.png")));
    EXPECT_TRUE(QFile::exists(QFile::decodeName(Trash() + "/info/a.png.trashinfo")));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_TRUE(Shown()[0].explanation.contains(QStringLiteral("a.png"))) << Shown()[0].explanation.toStdString();

    const KavioTrashFolderRef trash = KavioTrashFolder::New();
    EXPECT_EQ(trash->Count(), 1);
    EXPECT_FALSE(QFile::exists(QFile::decodeName(Trash() + "/info/a.png.trashinfo")));
    EXPECT_TRUE(QFile::exists(QFile::decodeName(Trash() + "/info/b.jpg.trashinfo")));
}

} // namespace
} // namespace kavio::faults
