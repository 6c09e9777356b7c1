/*
 * Turns the kernel's mount list into the volumes a user sees, the mounts that can hold a trash
 * folder, and the names of volumes. ReadMountInfo supplies the raw text, ParseMountInfo makes
 * entries of it in the kernel's order, and the filters and MountPointOf work on that list. The
 * order matters: where two entries share a mount point, the filters let the later one cover the
 * earlier. Only reading the list and naming a volume touch the system; the rest works on the
 * values passed in.
 */
#include "platform/desktop/MountTable.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QSysInfo>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace kavio::desktop {

namespace {

// mountinfo writes a space, tab, newline and backslash as "\ooo".
QByteArray DecodeOctal(const QByteArray& field) {
    if (!field.contains('\\')) return field;
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        // All three digits must lie inside the field. "\040" becomes byte 32, a space, so
        // "/mnt/My\040Disk" gives "/mnt/My Disk"; a backslash without three octal digits is kept
        // as it is.
        if (field[i] == '\\' && i + 3 < field.size()) {
            QByteArray digits = field.mid(i + 1, 3);
            bool ok = digits.size() == 3;
            for (char d : digits) ok = ok && d >= '0' && d <= '7';
            if (ok) {
                out += char(digits.toInt(nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// Labels in /dev/disk/by-label write unsafe bytes as "\xHH".
QByteArray DecodeHexEscapes(const QByteArray& name) {
    QByteArray out;
    for (int i = 0; i < name.size(); ++i) {
        // For "A\x20B" the two digits after the x give byte 32 and the result is "A B". The bytes
        // are decoded one at a time, so a UTF-8 character written as several escapes is whole
        // again only in the finished array.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            bool ok = false;
            int v = name.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out += char(v);
                i += 3;
                continue;
            }
        }
        out += name[i];
    }
    return out;
}

bool StartsWithFolder(const QByteArray& path, const QByteArray& folder) {
    if (folder == "/") return path.startsWith('/');
    // The slash after the prefix keeps siblings apart: "/mnt/ab" starts with "/mnt/a" but does not
    // lie in it. The folder must come without a trailing slash, except for the root handled above.
    return path == folder || (path.startsWith(folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

QByteArray Canonical(const QByteArray& path) {
    char* real = realpath(path.constData(), nullptr);
    // A path that cannot be resolved is returned unchanged, so callers can still compare it as
    // text.
    if (!real) return path;
    QByteArray out(real);
    free(real);
    return out;
}

} // namespace

QList<MountEntry> ParseMountInfo(const QByteArray& text) {
    QList<MountEntry> out;
    for (const QByteArray& rawLine : text.split('\n')) {
        QByteArray line = rawLine.trimmed();
        if (line.isEmpty()) continue;
        QList<QByteArray> f = line.split(' ');
        // id parent major:minor root mountpoint options [optional...] - type source superoptions
        int sep = int(f.indexOf(QByteArray("-"), 6));
        // Six fixed fields, the dash and three more make the minimum of 10. In "36 35 8:1 / /mnt/d
        // rw - ext4 /dev/sda1 rw" the dash is at 6; each optional field moves it one further,
        // which is why the type and source are counted from the dash. Without a dash the search
        // gives -1 and the line is skipped.
        if (f.size() < 10 || sep < 6 || sep + 3 > f.size()) continue;
        MountEntry e;
        bool okId = false, okParent = false;
        e.id = f[0].toInt(&okId);
        e.parentId = f[1].toInt(&okParent);
        if (!okId || !okParent || !f[2].contains(':')) continue;
        e.device = f[2];
        e.root = DecodeOctal(f[3]);
        e.mountPoint = DecodeOctal(f[4]);
        e.options = f[5];
        e.fsType = f[sep + 1];
        e.source = DecodeOctal(f[sep + 2]);
        e.superOptions = sep + 3 < f.size() ? f[sep + 3] : QByteArray();
        if (!e.mountPoint.startsWith('/')) continue;
        out.append(e);
    }
    return out;
}

QByteArray ReadMountInfo() {
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    // An unreadable list gives empty text, which ParseMountInfo turns into an empty list.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

bool IsPseudoFileSystem(const QByteArray& fsType) {
    // Never destroyed: the mount watch's thread may still ask as the
    // process ends.
    static const QSet<QByteArray>& pseudo = *new QSet<QByteArray>{
        "proc",      "sysfs",     "devtmpfs", "devpts",     "tmpfs",      "ramfs",       "cgroup",
        "cgroup2",   "securityfs", "debugfs", "tracefs",    "configfs",   "fusectl",     "mqueue",
        "hugetlbfs", "pstore",    "bpf",      "autofs",     "binfmt_misc", "efivarfs",   "rpc_pipefs",
        "nsfs",      "selinuxfs", "nfsd",     "fuse.gvfsd-fuse", "fuse.portal", "fuse.lxcfs", "devfs",
        "squashfs",  "overlay",   "aufs",     "proc_fs",    "usbfs",      "xenfs",       "zram",
    };
    return pseudo.contains(fsType);
}

// Compares the whole type name. FUSE mounts are listed with a "fuse." prefix, so some file systems
// appear under both spellings.
bool IsNetworkFileSystem(const QByteArray& fsType) {
    static const QSet<QByteArray>& network = *new QSet<QByteArray>{"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "9p", "afs",
                                             "fuse.sshfs", "sshfs", "fuse.rclone", "ceph", "glusterfs",
                                             "davfs", "fuse.davfs2"};
    return network.contains(fsType);
}

bool IsUserVisibleMount(const MountEntry& e, const QByteArray& home) {
    const QByteArray& mp = e.mountPoint;
    // The root is shown even when a container lays it on an overlay.
    if (mp == "/") return !IsPseudoFileSystem(e.fsType) || e.fsType == "overlay";
    if (IsPseudoFileSystem(e.fsType)) return false;
    // A single part starting with a dot hides the mount, even below the folders accepted next:
    // "/mnt/.cache/x" is not shown.
    for (const QByteArray& part : mp.split('/'))
        if (part.startsWith('.')) return false;
    if (StartsWithFolder(mp, "/media") || StartsWithFolder(mp, "/run/media") || StartsWithFolder(mp, "/mnt"))
        return true;
    QByteArray h = home;
    while (h.size() > 1 && h.endsWith('/')) h.chop(1);
    // A mount inside the home folder counts, the home folder itself does not. A home of "/" is
    // refused because every mount lies below it. The trailing slashes had to go first, since
    // StartsWithFolder would find nothing in "/home/u/".
    return !h.isEmpty() && h != "/" && mp != h && StartsWithFolder(mp, h);
}

QList<MountEntry> VisibleMounts(const QList<MountEntry>& all, const QByteArray& home) {
    QList<MountEntry> out;
    for (const MountEntry& e : all) {
        int existing = -1;
        // The result holds at most one entry per mount point, so at most one index matches.
        for (int i = 0; i < out.size(); ++i)
            if (out[i].mountPoint == e.mountPoint) existing = i;
        if (!IsUserVisibleMount(e, home)) {
            // A hidden file system mounted over a volume hides that volume.
            if (existing >= 0) out.removeAt(existing);
            continue;
        }
        // The later mount covers the earlier one and takes over its place in the order.
        if (existing >= 0)
            out[existing] = e;
        else
            out.append(e);
    }
    return out;
}

// Wider than IsPseudoFileSystem alone: these four types are kept off the volume list, apart from
// an overlay root, yet files in them can be trashed.
bool KeepsTrash(const MountEntry& e) {
    static const QSet<QByteArray>& writable = *new QSet<QByteArray>{"tmpfs", "ramfs", "overlay", "aufs"};
    return !IsPseudoFileSystem(e.fsType) || writable.contains(e.fsType);
}

// Applies the same covering rule as VisibleMounts, but to every mount point, including hidden
// ones. A squashfs mounted over an ext4 volume removes that entry, and a tmpfs mounted there
// replaces it.
QList<MountEntry> TrashMounts(const QList<MountEntry>& all) {
    QList<MountEntry> out;
    for (const MountEntry& e : all) {
        const auto existing = std::find_if(out.begin(), out.end(),
                                           [&e](const MountEntry& o) { return o.mountPoint == e.mountPoint; });
        if (existing == out.end()) {
            if (KeepsTrash(e)) out.append(e);
        } else if (KeepsTrash(e)) {
            *existing = e;
        } else {
            out.erase(existing);
        }
    }
    return out;
}

// The deepest mount point containing the path wins: with "/mnt" and "/mnt/a" mounted, "/mnt/a/x"
// gives "/mnt/a" and "/mnt/ab" gives "/mnt". The comparison is by text, so links in the path must
// already be resolved.
QByteArray MountPointOf(const QList<MountEntry>& all, const QByteArray& canonicalPath) {
    QByteArray best = "/";
    for (const MountEntry& e : all)
        if (e.mountPoint.size() > best.size() && StartsWithFolder(canonicalPath, e.mountPoint)) best = e.mountPoint;
    return best;
}

QString VolumeDisplayName(const MountEntry& e) {
    if (e.source.startsWith('/')) {
        // The source may itself be a link, as under "/dev/mapper", so it and each label's link are
        // resolved before they are compared.
        QByteArray device = Canonical(e.source);
        QDir labels(QStringLiteral("/dev/disk/by-label"));
        // Labels are links to block devices, which Qt lists only with the System filter.
        const QStringList names = labels.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            QByteArray link = QFile::encodeName(labels.filePath(name));
            if (Canonical(link) == device) return QString::fromUtf8(DecodeHexEscapes(QFile::encodeName(name)));
        }
    }
    // Without a label the last part of the mount point serves, "DISK" for "/media/u/DISK". The
    // root has no such part and takes the machine's name.
    if (e.mountPoint != "/") return QFile::decodeName(e.mountPoint.mid(e.mountPoint.lastIndexOf('/') + 1));
    QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? QStringLiteral("/") : host;
}

} // namespace kavio::desktop
