// The mounted file systems, read from /proc/self/mountinfo, and the rule
// that picks the ones a user would see as volumes.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

namespace kavio::desktop {

struct MountEntry {
    int id = 0;
    int parentId = 0;
    QByteArray device;       // "major:minor"
    QByteArray root;         // the part of the file system seen here
    QByteArray mountPoint;   // escapes decoded
    QByteArray options;      // per-mount options
    QByteArray fsType;
    QByteArray source;       // escapes decoded
    QByteArray superOptions;
};

// Parses mountinfo text; lines that do not parse are skipped.
QList<MountEntry> ParseMountInfo(const QByteArray& text);
// The text of /proc/self/mountinfo (empty when it cannot be read).
QByteArray ReadMountInfo();

// Kernel and system file systems that are never volumes.
bool IsPseudoFileSystem(const QByteArray& fsType);
// Network file systems (not "local").
bool IsNetworkFileSystem(const QByteArray& fsType);

// A volume a user would see: a real file system mounted at "/", under /media,
// /run/media or /mnt, or inside the home folder, with no hidden (".") part in
// its path.
bool IsUserVisibleMount(const MountEntry& entry, const QByteArray& home);
// The user-visible mounts in mount order; a mount point mounted over again
// counts once, with the file system now on top.
QList<MountEntry> VisibleMounts(const QList<MountEntry>& all, const QByteArray& home);

// A file system that may keep a trash of its own at its top: any but the
// kernel's and the desktop services' own (proc, sysfs, cgroup, autofs, the
// desktop's virtual file systems, ...) and read-only images. A tmpfs, or a
// disk mounted where no volume list shows it, keeps one: what is trashed
// there must be listed, and put back, like everything else.
bool KeepsTrash(const MountEntry& entry);
// The mounts that keep a trash, in mount order; a mount point mounted over
// again counts once, with the file system now on top (and not at all when
// that one keeps none).
QList<MountEntry> TrashMounts(const QList<MountEntry>& all);

// The mount point of the file system holding a canonical path: the longest
// mount point that is the path or a folder above it ("/" when none).
QByteArray MountPointOf(const QList<MountEntry>& all, const QByteArray& canonicalPath);

// The name a user knows a volume by: the file system's label where the
// system lists one (/dev/disk/by-label), else the mount point's last part,
// else (for "/") the computer's name.
QString VolumeDisplayName(const MountEntry& entry);

} // namespace kavio::desktop
