#include "model/kinds/KavioTrashPlaces.h"

#include "platform/desktop/Trash.h"
#include "support/FileTreeSupport.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kavio;

namespace {

FolderItem Touch(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return FolderItem(path);
}

TEST(KavioTrashPlaces, TrashedItemsKeepTheirOriginalNames) {
    test::ScopedXdgHome xdg;
    QDir(xdg.Root()).mkpath("a");
    QDir(xdg.Root()).mkpath("b");
    ASSERT_EQ(desktop::MoveToTrash(Touch(xdg.Root() + "/a/photo.jpg")).error, 0);
    const desktop::TrashResult second = desktop::MoveToTrash(Touch(xdg.Root() + "/b/photo.jpg"));
    ASSERT_EQ(second.error, 0);
    EXPECT_NE(second.trashedItem.Name(), "photo.jpg"); // took a free name in the trash
    EXPECT_EQ(second.trashedItem.Parent(), KavioTrashPlaces::UserTrashFiles());
    EXPECT_EQ(KavioTrashPlaces::OriginalName(second.trashedItem), "photo.jpg");
    EXPECT_EQ(KavioFile::Make<KavioTrashedFile>(second.trashedItem)->DisplayName(), "photo.jpg");
    // Without a readable entry the name in the trash stands.
    ASSERT_TRUE(QFile::remove(second.infoFile.NativePath()));
    EXPECT_EQ(KavioTrashPlaces::OriginalName(second.trashedItem), second.trashedItem.Name());
    // Percent escapes are decoded.
    const FolderItem odd = Touch(xdg.Root() + "/a/my photo%.jpg");
    const desktop::TrashResult third = desktop::MoveToTrash(odd);
    ASSERT_EQ(third.error, 0);
    EXPECT_EQ(KavioTrashPlaces::OriginalName(third.trashedItem), "my photo%.jpg");
    // A name that is not UTF-8: the entry is read by the item's bytes.
    const QByteArray latin = "d\xe9j\xe0.jpg";
    for (const char* folder : {"a", "b"}) {
        ASSERT_TRUE(test::WriteBytes(QFile::encodeName(xdg.Root()) + '/' + folder + '/' + latin, "x"));
    }
    ASSERT_EQ(desktop::MoveToTrash(FolderItem::FromNativeBytes(QFile::encodeName(xdg.Root()) + "/a/" + latin)).error, 0);
    const desktop::TrashResult fourth =
        desktop::MoveToTrash(FolderItem::FromNativeBytes(QFile::encodeName(xdg.Root()) + "/b/" + latin));
    ASSERT_EQ(fourth.error, 0);
    ASSERT_NE(fourth.trashedItem.NameBytes(), latin);
    EXPECT_EQ(KavioTrashPlaces::OriginalName(fourth.trashedItem), QFile::decodeName(latin));
}

TEST(KavioTrashPlaces, OnlyTheDesktopLayoutIsATrash) {
    test::ScopedXdgHome xdg;
    const FolderItem home = desktop::HomeTrashFolder();
    EXPECT_TRUE(KavioTrashPlaces::IsTrashFolder(home));
    EXPECT_TRUE(KavioTrashPlaces::IsTrashFolder(KavioTrashPlaces::UserTrashFiles()));
    QDir(xdg.Root()).mkpath("photos/.Trash");
    EXPECT_FALSE(KavioTrashPlaces::IsTrashFolder(FolderItem(xdg.Root() + "/photos/.Trash")));
    EXPECT_FALSE(KavioTrashPlaces::IsTrashFolder(FolderItem()));

    // A volume's trash: the shared sticky ".Trash/$uid" when there is one,
    // else ".Trash-$uid".
    QTemporaryDir volume;
    const QString uid = QString::number(::getuid());
    EXPECT_EQ(KavioTrashPlaces::VolumeTrashFiles(FolderItem(volume.path())).NativePath(),
              volume.path() + "/.Trash-" + uid + "/files");
    QDir(volume.path()).mkpath(".Trash/" + uid);
    EXPECT_EQ(KavioTrashPlaces::VolumeTrashFiles(FolderItem(volume.path())).NativePath(),
              volume.path() + "/.Trash-" + uid + "/files"); // not sticky: not shared
    ASSERT_EQ(::chmod(QFile::encodeName(volume.path() + "/.Trash").constData(), 01777), 0);
    EXPECT_EQ(KavioTrashPlaces::VolumeTrashFiles(FolderItem(volume.path())).NativePath(),
              volume.path() + "/.Trash/" + uid + "/files");
}

} // namespace
