#include "model/KavioTrashFolder.h"

#include "core/archive/ArchiveService.h"
#include "model/KavioTrashPlaces.h"
#include "model/ModelClasses.h"
#include "platform/desktop/Trash.h"
#include "platform/files/VolumeMng.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kavio;

namespace {

bool Write(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QStringList Names(KavioFolder& folder) {
    QStringList out;
    for (int i = 1; i <= folder.Count(); ++i) out << folder.GetContentsAtNum(i)->DisplayName();
    return out;
}

// The home trash and a fixture volume's trash make one numbered list under
// the items' original names; a drop trashes the items.
TEST(KavioTrashFolder, ListsEveryTrashUnderOriginalNamesAndTrashesDrops) {
    test::ScopedXdgHome xdg;
    const QString disk = QDir::homePath() + "/disk";
    const QString volumeTrash = disk + "/.Trash-" + QString::number(::getuid());
    ASSERT_TRUE(Write(volumeTrash + "/files/holiday.2.jpg"));
    ASSERT_TRUE(Write(volumeTrash + "/info/holiday.2.jpg.trashinfo",
                      "[Trash Info]\nPath=photos/holiday%20one.jpg\nDeletionDate=2026-01-01T10:00:00\n"));
    // A folder merely named ".Trash" elsewhere is no trash.
    ASSERT_TRUE(Write(disk + "/photos/.Trash/files/not-trash.jpg"));
    const QByteArray mounts = "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                              "30 22 8:17 / " + QFile::encodeName(disk) + " rw shared:8 - vfat /dev/sdb1 rw\n";
    VolumeMng::SetMountInfoSource([mounts] { return mounts; });
    struct Reset {
        ~Reset() { VolumeMng::SetMountInfoSource(nullptr); }
    } reset;

    ASSERT_TRUE(Write(xdg.Root() + "/a/photo.jpg"));
    ASSERT_EQ(desktop::MoveToTrash(FolderItem(xdg.Root() + "/a/photo.jpg")).error, 0);
    ASSERT_TRUE(Write(xdg.Root() + "/b/photo.jpg"));
    ASSERT_EQ(desktop::MoveToTrash(FolderItem(xdg.Root() + "/b/photo.jpg")).error, 0);

    KavioTrashFolderRef trash = KavioTrashFolder::New();
    EXPECT_EQ(trash->FullTypeName(), "KavioTrashFolder");
    EXPECT_EQ(Names(*trash), (QStringList{"photo.jpg", "photo.jpg", "holiday one.jpg"}));
    EXPECT_TRUE(trash->IsChild(*trash->GetContentsAtNum(3)));
    EXPECT_EQ(trash->GetContentsAtNum(4), nullptr);

    // A drop goes to the trash; the next listing shows it.
    ASSERT_TRUE(Write(xdg.Root() + "/c/dropped.jpg"));
    EXPECT_EQ(trash->MoveFInto({FolderItem(xdg.Root() + "/c/dropped.jpg")}), 0);
    EXPECT_FALSE(FolderItem(xdg.Root() + "/c/dropped.jpg").Exists());
    KavioTrashFolderRef again = KavioTrashFolder::New();
    EXPECT_EQ(again->Count(), 4);
    EXPECT_TRUE(Names(*again).contains("dropped.jpg"));
    EXPECT_FALSE(Names(*again).contains("not-trash.jpg"));

    // Archived as its own kind and restored as one.
    ModelClasses::RegisterArchiveClasses();
    const ObjectRef restored = ArchiveService::ObjByArchive(ArchiveService::ArchiveObj(*trash));
    const auto* asTrash = dynamic_cast<KavioTrashFolder*>(restored.get());
    ASSERT_NE(asTrash, nullptr);
    EXPECT_EQ(const_cast<KavioTrashFolder*>(asTrash)->Count(), 4);
}

} // namespace
