/*
 * Feeds a made-up mount table through the parser and the volume list and checks which mounts are
 * kept, in which order and under which names. The parser is tested on the text directly, while the
 * volume tests put the text in as the mount source for as long as a fixture object lives. The
 * workspace's lists of local and removable volumes are checked against the same table. The last
 * test sets no source and reads the machine's own table.
 */
#include "platform/files/VolumeMng.h"

#include "platform/desktop/MountTable.h"
#include "platform/files/NSWorkSpace.h"

#include <gtest/gtest.h>

using namespace kavio;

namespace {

// A desktop machine's mount table: the root, kernel file systems, a USB key
// with a blank in its label, a disc, a network share, a hidden FUSE mount, an
// sshfs mount in the home folder, /boot, a snap, GVfs, and a share mounted
// over by something hidden.
const QByteArray kMountInfo =
    "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
    "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
    "24 22 0:22 / /sys rw,nosuid shared:2 - sysfs sysfs rw\n"
    "25 22 0:5 / /dev rw,nosuid shared:3 - devtmpfs udev rw,size=8G\n"
    "26 25 0:23 / /dev/shm rw shared:4 - tmpfs tmpfs rw\n"
    "27 22 8:1 / /boot/efi rw shared:5 - vfat /dev/sda1 rw\n"
    "28 22 7:3 / /snap/core/123 ro shared:6 - squashfs /dev/loop3 ro\n"
    "29 22 0:50 / /run/user/1000/gvfs rw shared:7 - fuse.gvfsd-fuse gvfsd-fuse rw\n"
    "30 22 8:17 / /run/media/ann/USB\\040KEY rw shared:8 - vfat /dev/sdb1 rw\n"
    "31 22 11:0 / /media/cdrom ro shared:9 - iso9660 /dev/sr0 ro\n"
    "32 22 0:60 / /mnt/nas rw shared:10 - nfs4 nas:/photos rw\n"
    "33 22 0:61 / /home/ann/.cache/doc rw shared:11 - fuse.portal portal rw\n"
    "34 22 0:62 / /home/ann/remote rw shared:13 - fuse.sshfs ann@host: rw\n"
    "35 22 0:63 / /home/ann/.hidden/disk rw shared:14 - ext4 /dev/sdc1 rw\n"
    "36 22 8:33 / /mnt/old rw shared:15 - ext4 /dev/sdc2 rw\n"
    "37 36 0:64 / /mnt/old rw shared:16 - tmpfs tmpfs rw\n"
    "garbage line\n"
    "38 22 8:49 / /mnt/data rw shared:17 - ext4 /dev/sdd1 rw\n";

// Puts the text in place of the real table and sets HOME to match the table's /home/ann entries.
// Both are process-wide, so the destructor puts them back for the tests that follow.
struct FixtureSource {
    explicit FixtureSource(const QByteArray& text) {
        VolumeMng::SetMountInfoSource([text] { return text; });
        oldHome = qgetenv("HOME");
        qputenv("HOME", "/home/ann");
    }
    ~FixtureSource() {
        VolumeMng::SetMountInfoSource(nullptr);
        qputenv("HOME", oldHome);
    }
    QByteArray oldHome;
};

QStringList Paths(const QList<FolderItem>& items) {
    QStringList out;
    for (const FolderItem& f : items) out << f.NativePath();
    return out;
}

} // namespace

TEST(MountTable, ParsesFieldsAndEscapes) {
    QList<desktop::MountEntry> all = desktop::ParseMountInfo(kMountInfo);
    ASSERT_EQ(all.size(), 17);  // the garbage line is skipped
    // Ids start at 22 and rise by one, so index 8 is the entry with id 30.
    const desktop::MountEntry& usb = all[8];
    EXPECT_EQ(usb.id, 30);
    EXPECT_EQ(usb.parentId, 22);
    EXPECT_EQ(usb.device, QByteArray("8:17"));
    // The table writes a blank as the octal escape \040, and the parser turns it back.
    EXPECT_EQ(usb.mountPoint, QByteArray("/run/media/ann/USB KEY"));
    EXPECT_EQ(usb.fsType, QByteArray("vfat"));
    EXPECT_EQ(usb.source, QByteArray("/dev/sdb1"));
    // No optional fields before the separator.
    auto bare = desktop::ParseMountInfo("40 22 8:1 / /x rw - ext4 /dev/x rw\n");
    ASSERT_EQ(bare.size(), 1);
    EXPECT_EQ(bare[0].fsType, QByteArray("ext4"));
    // Without the lone "-" it can't be told where the optional fields end, so the line is dropped.
    EXPECT_TRUE(desktop::ParseMountInfo("40 22 8:1 / /x rw shared:1 ext4 /dev/x rw\n").isEmpty());
    // The deepest mount holding the path wins, compared by whole path parts: /mnt/nasty starts
    // with the letters of /mnt/nas but lies outside it and falls to the root.
    EXPECT_EQ(desktop::MountPointOf(all, "/mnt/nas/2024/a.jpg"), QByteArray("/mnt/nas"));
    EXPECT_EQ(desktop::MountPointOf(all, "/mnt/nasty"), QByteArray("/"));
}

TEST(VolumeMng, TheVolumesAUserWouldSee) {
    FixtureSource source(kMountInfo);
    // Six of the 17 entries remain, in table order. /mnt/old is missing because the tmpfs with id
    // 37 covers the ext4 disk with id 36, and the two mounts in dotted folders of the home are
    // left out, while /home/ann/remote stays.
    QStringList expected = {"/", "/run/media/ann/USB KEY", "/media/cdrom", "/mnt/nas", "/home/ann/remote",
                            "/mnt/data"};
    EXPECT_EQ(Paths(VolumeMng::Volumes()), expected);
    EXPECT_EQ(VolumeMng::VolumeCount(), expected.size());
    // Valid indexes run from 0 to count - 1; one step outside at either end gives a null item and
    // no failure.
    EXPECT_TRUE(VolumeMng::Volume(-1).IsNull());
    EXPECT_TRUE(VolumeMng::Volume(VolumeMng::VolumeCount()).IsNull());
    EXPECT_EQ(VolumeMng::Volume(1).NativePath(), QStringLiteral("/run/media/ann/USB KEY"));
    EXPECT_EQ(VolumeMng::VolumeName(VolumeMng::Volume(2)), QStringLiteral("cdrom"));
    // The root's path has no last part to serve as a name, so only that there is some name is
    // checked.
    EXPECT_FALSE(VolumeMng::VolumeName(VolumeMng::Volume(0)).isEmpty());

    auto& ws = CocoaLibMod::NSWorkSpace::sharedWorkspace();
    // The NFS share and the sshfs mount are volumes but not local, so these two drop out. Of the
    // four left, only the USB key and the disc count as removable.
    EXPECT_EQ(Paths(ws.mountedLocalVolumePaths()),
              (QStringList{"/", "/run/media/ann/USB KEY", "/media/cdrom", "/mnt/data"}));
    EXPECT_EQ(Paths(ws.mountedRemovableMedia()), (QStringList{"/run/media/ann/USB KEY", "/media/cdrom"}));
}

TEST(VolumeMng, NoTableNoVolumes) {
    // An empty text stands for a table without entries; even index 0 is then out of range.
    FixtureSource source("");
    EXPECT_EQ(VolumeMng::VolumeCount(), 0);
    EXPECT_TRUE(VolumeMng::Volumes().isEmpty());
    EXPECT_TRUE(VolumeMng::Volume(0).IsNull());
}

TEST(VolumeMng, ThisMachineListsItsRoot) {
    // The real table always holds the root; in a container it may be an overlay.
    EXPECT_TRUE(Paths(VolumeMng::Volumes()).contains(QStringLiteral("/")));
}
