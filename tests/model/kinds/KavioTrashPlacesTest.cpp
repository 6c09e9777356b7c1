/*
 * Checks where a volume's trash lies, which folders count as a trash and which name a trashed item
 * shows, working on real files under temporary folders. The name test trashes files through
 * desktop::MoveToTrash and hands the result's trashedItem to OriginalName, which reads the name
 * from the entry in infoFile. The last test replaces the mount table and the shared MountWatch,
 * which the whole process uses, and so has to put both back when it ends.
 */
#include "model/kinds/KavioTrashPlaces.h"

#include "platform/desktop/MountWatch.h"
#include "platform/desktop/Trash.h"
#include "platform/files/VolumeMng.h"
#include "support/CallGate.h"
#include "support/FileTreeSupport.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

using namespace kavio;

namespace {

// Creates the file empty, or empties one already there, since WriteOnly alone truncates. A failed
// open is recorded but the item is still returned, because ASSERT cannot be used in a function
// that returns a value.
FolderItem Touch(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return FolderItem(path);
}

TEST(KavioTrashPlaces, TrashedItemsKeepTheirOriginalNames) {
    test::ScopedXdgHome xdg;
    // Two folders allow two files of the same name, so the second one meets the first in the
    // trash.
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
    // In percent escapes a space is %20 and the percent sign itself %25, so an entry left
    // undecoded, such as my%20photo%25.jpg, would fail the comparison.
    const desktop::TrashResult third = desktop::MoveToTrash(odd);
    ASSERT_EQ(third.error, 0);
    EXPECT_EQ(KavioTrashPlaces::OriginalName(third.trashedItem), "my photo%.jpg");
    // A name that is not UTF-8: the entry is read by the item's bytes.
    const QByteArray latin = "d\xe9j\xe0.jpg";
    // The files are made from raw bytes, because decoding such a name to a QString and encoding it
    // again need not give the same bytes.
    for (const char* folder : {"a", "b"}) {
        ASSERT_TRUE(test::WriteBytes(QFile::encodeName(xdg.Root()) + '/' + folder + '/' + latin, "x"));
    }
    ASSERT_EQ(desktop::MoveToTrash(FolderItem::FromNativeBytes(QFile::encodeName(xdg.Root()) + "/a/" + latin)).error, 0);
    const desktop::TrashResult fourth =
        desktop::MoveToTrash(FolderItem::FromNativeBytes(QFile::encodeName(xdg.Root()) + "/b/" + latin));
    ASSERT_EQ(fourth.error, 0);
    // Had the name stayed the same, the next check would pass without the entry being read.
    ASSERT_NE(fourth.trashedItem.NameBytes(), latin);
    EXPECT_EQ(KavioTrashPlaces::OriginalName(fourth.trashedItem), QFile::decodeName(latin));
}

TEST(KavioTrashPlaces, OnlyTheDesktopLayoutIsATrash) {
    test::ScopedXdgHome xdg;
    const FolderItem home = desktop::HomeTrashFolder();
    EXPECT_TRUE(KavioTrashPlaces::IsTrashFolder(home));
    EXPECT_TRUE(KavioTrashPlaces::IsTrashFolder(KavioTrashPlaces::UserTrashFiles()));
    // The name .Trash alone does not make a trash: this folder is neither the home trash nor at
    // the top of a known volume.
    QDir(xdg.Root()).mkpath("photos/.Trash");
    EXPECT_FALSE(KavioTrashPlaces::IsTrashFolder(FolderItem(xdg.Root() + "/photos/.Trash")));
    EXPECT_FALSE(KavioTrashPlaces::IsTrashFolder(FolderItem()));

    // A volume's trash: the shared sticky ".Trash/$uid" when there is one,
    // else ".Trash-$uid".
    QTemporaryDir volume;
    const QString uid = QString::number(::getuid());
    EXPECT_EQ(KavioTrashPlaces::VolumeTrashFiles(FolderItem(volume.path())).NativePath(),
              volume.path() + "/.Trash-" + uid + "/files");
    // mkpath sets no sticky bit, so the shared folder exists with its user folder and is still
    // passed over.
    QDir(volume.path()).mkpath(".Trash/" + uid);
    EXPECT_EQ(KavioTrashPlaces::VolumeTrashFiles(FolderItem(volume.path())).NativePath(),
              volume.path() + "/.Trash-" + uid + "/files"); // not sticky: not shared
    // 01777 is the sticky bit, 01000, plus full access for everyone, 0777. Only this bit changes
    // between the two answers.
    ASSERT_EQ(::chmod(QFile::encodeName(volume.path() + "/.Trash").constData(), 01777), 0);
    EXPECT_EQ(KavioTrashPlaces::VolumeTrashFiles(FolderItem(volume.path())).NativePath(),
              volume.path() + "/.Trash/" + uid + "/files");
}

// Whether an item lies in a trash is answered from the trashes the mount
// watch has learnt, never by asking the disks: a volume whose disk does not
// answer (its lookup held by the gate) has no trash until it answers, and
// the question returns at once meanwhile.
TEST(KavioTrashPlaces, TrashesAreTheOnesTheMountWatchKnows) {
    test::ScopedXdgHome xdg;
    QTemporaryDir volume;
    const QString trash = volume.path() + "/.Trash-" + QString::number(::getuid());
    ASSERT_TRUE(QDir(volume.path()).mkpath(".Trash-" + QString::number(::getuid()) + "/files"));
    ASSERT_TRUE(QDir(volume.path()).mkpath("photos"));
    // Mount 30 sits on the root mount 22 and has the temporary folder as its mount point, so that
    // folder counts as a volume without anything being mounted.
    const QByteArray mounts = "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                              "30 22 8:17 / " + QFile::encodeName(volume.path()) + " rw shared:8 - vfat /dev/sdb1 rw\n";
    VolumeMng::SetMountInfoSource([mounts] { return mounts; });
    auto gate = std::make_shared<test::CallGate>();
    desktop::MountWatch::Sources sources;
    sources.trashAt = [gate, volume = volume.path()](const FolderItem& top) {
        // Only the lookup for this volume is held; lookups for other mounts go straight on.
        if (top.NativePath() == volume) gate->Enter();
        return desktop::VolumeTrashFolder(top);
    };
    sources.watchTable = false;
    auto watch = std::make_shared<desktop::MountWatch>(sources);
    desktop::MountWatch::SetShared(watch);
    // The destructor also runs when an ASSERT leaves the test early, and before watch is
    // destroyed, as locals go in reverse order. The gate opens first so that a lookup still held
    // in it can finish.
    struct Reset {
        std::shared_ptr<test::CallGate> gate;
        ~Reset() {
            gate->Open();
            desktop::MountWatch::SetShared(nullptr);
            VolumeMng::SetMountInfoSource(nullptr);
        }
    } reset{gate};
    // From here the lookup is known to be held, so the checks below cannot pass or fail by timing.
    ASSERT_TRUE(gate->WaitEntered(1));

    // This file is not created, so the answer must come from the path and the list alone.
    const FolderItem inTrash(trash + "/files/old.jpg");
    const QList<FolderItem> known = KavioTrashPlaces::Trashes();
    EXPECT_TRUE(known.contains(desktop::HomeTrashFolder()));
    EXPECT_FALSE(known.contains(FolderItem(trash)));
    EXPECT_FALSE(KavioTrashPlaces::LiesInTrash(inTrash, known));
    EXPECT_FALSE(KavioTrashPlaces::IsTrashFolder(FolderItem(trash)));

    gate->Open();
    // Opening the gate only lets the lookup go on; its result has to arrive before the trashes are
    // asked for again.
    ASSERT_TRUE(watch->WaitSettled(std::chrono::seconds(5)));
    const QList<FolderItem> trashes = KavioTrashPlaces::Trashes();
    EXPECT_TRUE(trashes.contains(FolderItem(trash)));
    EXPECT_TRUE(KavioTrashPlaces::LiesInTrash(inTrash, trashes));
    EXPECT_FALSE(KavioTrashPlaces::LiesInTrash(FolderItem(volume.path() + "/photos/new.jpg"), trashes));
    EXPECT_TRUE(KavioTrashPlaces::IsTrashFolder(FolderItem(trash)));
    EXPECT_TRUE(KavioTrashPlaces::IsTrashFolder(FolderItem(trash + "/files")));
}

} // namespace
