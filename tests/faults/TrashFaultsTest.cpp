// Move to Trash of two pictures, and their way back out of the Trash (moved
// from its window into their folder), with each write-path call failing in
// turn: each picture is whole in its folder or whole in the Trash with its
// entry, and a picture that did not go (or come back) is told.
#include "FaultFixture.h"

#include "fileops/copymove/CopyMoveExecutor.h"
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
        commands_test::OFI::ViewerOFI_TrashAll(viewer);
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
    // A picture is back in its folder; its entry could not be removed: the
    // Trash's views pass over an entry without its item, and the next item
    // trashed under that name takes the next free one.
    op.mayStay = [this](const QByteArray& path) { return path.startsWith(Trash() + "/info/"); };
    ExpectKept(RunFaultLoop(op));
}

} // namespace
} // namespace kavio::faults
