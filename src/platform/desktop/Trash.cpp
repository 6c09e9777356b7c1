#include "platform/desktop/Trash.h"

#include "platform/desktop/MountTable.h"
#include "platform/desktop/XdgDirs.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/FreeName.h"
#include "platform/files/VolumeMng.h"
#include "runtime/LazyShared.h"
#include "runtime/files/FileSys.h"
#include "runtime/files/NewFileBeside.h"
#include "runtime/files/ReadSmallFile.h"
#include "runtime/files/WriteAll.h"

#include <QtCore/QSet>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kavio::desktop {

namespace {

LazyShared<TrashVolumes> gVolumes;

// The longest ".trashinfo" that is read; real ones are a few hundred bytes.
constexpr qsizetype kInfoLimit = 64 * 1024;
// An entry without its item, this old, is not one being made (a trash makes
// the entry, then moves the item in at once): it is stale.
constexpr time_t kStaleEntryAge = 60;

// The entries whose items left the trash but that could not be removed then
// (by their paths): removed, whatever their age, when their trash is read.
std::mutex gStaleMutex;
std::set<QByteArray>& StaleEntries() {
    static auto* entries = new std::set<QByteArray>();
    return *entries;
}

std::shared_ptr<TrashVolumes> Volumes() {
    return gVolumes.Get([] { return std::make_shared<TrashVolumes>(); });
}

QByteArray TrashCanonical(const QByteArray& path) {
    char* real = realpath(path.constData(), nullptr);
    if (!real) return {};
    QByteArray out(real);
    free(real);
    return out;
}

// What a trash folder (or its files/ or info/) at a path is to us.
enum class Trust {
    Absent,  // nothing there yet
    Ours,    // a real folder (no link) of ours that nobody else may write into
    Foreign, // anything else: a link, a file, another user's folder, one others may write into
};

Trust TrustOf(const QByteArray& path) {
    struct stat st;
    if (lstat(path.constData(), &st) != 0) return errno == ENOENT ? Trust::Absent : Trust::Foreign;
    const bool ours = S_ISDIR(st.st_mode) && st.st_uid == getuid() && !(st.st_mode & (S_IWGRP | S_IWOTH));
    return ours ? Trust::Ours : Trust::Foreign;
}

// A folder of ours that nobody else may write into, made (private) when
// missing. An existing one that is not ours so, another user's folder above
// all, is refused: what went there could be read or taken by its owner.
int EnsurePrivateFolder(const QByteArray& path) {
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return errno;
    switch (TrustOf(path)) {
    case Trust::Ours: return 0;
    case Trust::Absent: return ENOENT;
    case Trust::Foreign: break;
    }
    struct stat st;
    return lstat(path.constData(), &st) == 0 && !S_ISDIR(st.st_mode) ? ENOTDIR : EPERM;
}

// Whether the trash at `base` (there or not) may be ours: the folder and its
// files/ and info/ are ours as TrustOf says, or not there yet.
bool TrashTrusted(const QByteArray& base) {
    for (const QByteArray& path : {base, base + "/files", base + "/info"})
        if (TrustOf(path) == Trust::Foreign) return false;
    return true;
}

// Makes (or finds) the trash folder at `base` for an item to go to: ours, with
// files/ and info/ that are ours or not there yet. 0 or the errno value.
int ClaimTrash(const QByteArray& base) {
    if (const int e = EnsurePrivateFolder(base)) return e;
    return TrashTrusted(base) ? 0 : EPERM;
}

int EnsurePath(const QByteArray& path) {
    QByteArray sofar;
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty()) continue;
        sofar += '/' + part;
        struct stat st;
        if (stat(sofar.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return ENOTDIR;
            continue;
        }
        if (mkdir(sofar.constData(), 0700) != 0 && errno != EEXIST) return errno;
    }
    return 0;
}

QByteArray Uid() { return QByteArray::number(uint(getuid())); }

QByteArray TopSlash(const QByteArray& top) { return top == "/" ? QByteArray() : top; }

// "$topdir/.Trash/$uid" when "$topdir/.Trash" is a real folder (no link) with
// the sticky bit, else empty.
QByteArray SharedTrashOf(const QByteArray& top) {
    const QByteArray shared = TopSlash(top) + "/.Trash";
    struct stat st;
    if (lstat(shared.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || !(st.st_mode & S_ISVTX)) return {};
    return shared + '/' + Uid();
}

QByteArray OwnTrashOf(const QByteArray& top) { return TopSlash(top) + "/.Trash-" + Uid(); }

struct TrashPlace {
    QByteArray base;       // the trash folder holding files/ and info/
    QByteArray topdir;     // for a volume trash: the top of that volume
};

int FindTrash(const QByteArray& canonicalParent, TrashPlace* place, QString* detail) {
    auto volumes = Volumes();
    uint64_t itemDevice = 0;
    if (!volumes->DeviceOf(canonicalParent, &itemDevice)) {
        *detail = QStringLiteral("cannot read the folder's device");
        return errno ? errno : EIO;
    }
    // The home trash's device: that of its nearest existing folder.
    QByteArray home = DataHome() + "/Trash";
    uint64_t homeDevice = 0;
    bool haveHome = false;
    for (FolderItem f = FolderItem::FromNativeBytes(home); !f.IsNull() && !haveHome; f = f.Parent())
        haveHome = volumes->DeviceOf(f.PathBytes(), &homeDevice);
    if (haveHome && homeDevice == itemDevice) {
        int e = EnsurePath(DataHome());
        if (!e) e = ClaimTrash(home);
        if (e) {
            *detail = QStringLiteral("cannot make the home trash, or it is not the user's own");
            return e;
        }
        place->base = home;
        return 0;
    }
    QByteArray top = volumes->MountPointOf(canonicalParent);
    if (top.isEmpty()) {
        *detail = QStringLiteral("the file system keeps no trash");
        return ENOTSUP;
    }
    // Method 1: "$topdir/.Trash/$uid" in a shared, sticky "$topdir/.Trash"
    // made by the administrator. Another user may have made "$uid" (or its
    // files/ and info/) first: a folder not ours alone is passed over.
    const QByteArray mine = SharedTrashOf(top);
    if (!mine.isEmpty() && ClaimTrash(mine) == 0) {
        place->base = mine;
        place->topdir = top;
        return 0;
    }
    // Method 2: "$topdir/.Trash-$uid", ours alone; none when another user
    // holds that name.
    const QByteArray own = OwnTrashOf(top);
    if (const int e = ClaimTrash(own)) {
        *detail = QStringLiteral("cannot make the trash of the volume ") + QFile::decodeName(top) +
                  QStringLiteral(", or it is not the user's own");
        return e;
    }
    place->base = own;
    place->topdir = top;
    return 0;
}

// The entry's info file is made at its own name, exclusively: that is how
// the trash reserves the name (a second program gets EEXIST and takes the
// next). Every byte written and synced before the item moves in; a failure
// removes it.
int WriteInfoFile(const QByteArray& path, const QByteArray& text) {
    int fd = open(path.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return errno;
    int e = files::WriteAll(fd, text.constData(), text.size());
    if (!e && fsync(fd) != 0) e = errno;
    if (close(fd) != 0 && !e) e = errno;
    if (e) unlink(path.constData());
    return e;
}

// The trash (the folder holding files/ and info/) whose "files/" folder is
// `folder`, canonical; empty when `folder` is no trash's "files/".
QByteArray TrashOfFilesFolder(const FolderItem& folder) {
    if (folder.NameBytes() != "files") return {};
    const QByteArray base = TrashCanonical(folder.Parent().PathBytes());
    if (base.isEmpty()) return {};
    // Only a trash of ours counts: the entries of another user's are not
    // ours to change.
    const QByteArray home = DataHome() + "/Trash";
    if (base == TrashCanonical(home)) return TrashTrusted(home) ? base : QByteArray();
    const qsizetype slash = base.lastIndexOf('/');
    const QByteArray name = base.mid(slash + 1);
    const QByteArray above = slash <= 0 ? QByteArray("/") : base.left(slash);
    const QByteArray uid = Uid();
    QByteArray top;
    if (name == ".Trash-" + uid) {
        top = above;
    } else if (name == uid && above.endsWith("/.Trash")) {
        top = above.left(above.size() - 7);
        if (top.isEmpty()) top = "/";
        if (SharedTrashOf(top) != base) return {};
    } else {
        return {};
    }
    return Volumes()->MountPointOf(top) == top && TrashTrusted(base) ? base : QByteArray();
}

bool Gone(const FolderItem& item) {
    struct stat st;
    return lstat(item.PathBytes().constData(), &st) != 0 && errno == ENOENT;
}

// The line of an entry's "Path=" in its "[Trash Info]" group; -1 when none.
qsizetype PathLine(const QList<QByteArray>& lines) {
    bool inGroup = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray trimmed = lines[i].trimmed();
        if (trimmed.startsWith('[')) {
            inGroup = trimmed == "[Trash Info]";
            continue;
        }
        if (inGroup && trimmed.startsWith("Path=")) return i;
    }
    return -1;
}

// The entry's text with the last name of its "Path=" replaced.
QByteArray WithPathName(const QByteArray& text, const QByteArray& name) {
    QList<QByteArray> lines = text.split('\n');
    const qsizetype at = PathLine(lines);
    if (at >= 0) {
        QByteArray path = QByteArray::fromPercentEncoding(lines[at].trimmed().mid(5));
        path = path.left(path.lastIndexOf('/') + 1) + name;
        lines[at] = "Path=" + path.toPercentEncoding("/");
    }
    return lines.join('\n');
}

} // namespace

bool TrashVolumes::DeviceOf(const QByteArray& path, uint64_t* device) const {
    struct stat st;
    if (stat(path.constData(), &st) != 0) return false;
    *device = uint64_t(st.st_dev);
    return true;
}

QByteArray TrashVolumes::MountPointOf(const QByteArray& canonicalPath) const {
    const QList<MountEntry> all = VolumeMng::MountEntries();
    const QByteArray top = desktop::MountPointOf(all, canonicalPath);
    for (const MountEntry& e : TrashMounts(all))
        if (e.mountPoint == top) return top;
    return {};
}

void SetTrashVolumes(std::shared_ptr<TrashVolumes> volumes) {
    gVolumes.Set(std::move(volumes));
}

FolderItem HomeTrashFolder() { return FolderItem::FromNativeBytes(DataHome() + "/Trash"); }

FolderItem VolumeTrashFolder(const FolderItem& top) {
    if (top.IsNull()) return FolderItem();
    const QByteArray mine = SharedTrashOf(top.PathBytes());
    if (!mine.isEmpty() && TrustOf(mine) == Trust::Ours && TrashTrusted(mine)) return FolderItem::FromNativeBytes(mine);
    const QByteArray own = OwnTrashOf(top.PathBytes());
    return TrashTrusted(own) ? FolderItem::FromNativeBytes(own) : FolderItem();
}

bool IsOwnTrash(const FolderItem& trash) { return !trash.IsNull() && TrashTrusted(trash.PathBytes()); }

QByteArray TrashInfoText(const QByteArray& path, const QDateTime& deletionDate) {
    return QByteArrayLiteral("[Trash Info]\nPath=") + path.toPercentEncoding("/") +
           QByteArrayLiteral("\nDeletionDate=") +
           deletionDate.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1() + '\n';
}

namespace {

// The trash that takes `item`, made with its files/ and info/ when missing;
// `canonicalItem` is the item's path with its folder's links resolved.
int TrashPlaceFor(const FolderItem& item, TrashPlace* place, QByteArray* canonicalItem, QString* detail) {
    FolderItem parent = item.Parent();
    if (item.IsNull() || parent.IsNull()) {
        *detail = QStringLiteral("no folder holds the item");
        return EINVAL;
    }
    QByteArray canonicalParent = TrashCanonical(parent.PathBytes());
    if (canonicalParent.isEmpty()) {
        *detail = QStringLiteral("cannot read the item's folder");
        return errno ? errno : ENOENT;
    }
    if (const int e = FindTrash(canonicalParent, place, detail)) return e;
    *canonicalItem = (canonicalParent == "/" ? QByteArray() : canonicalParent) + '/' + item.NameBytes();
    FolderItem base = FolderItem::FromNativeBytes(place->base);
    FolderItem canonical = FolderItem::FromNativeBytes(*canonicalItem);
    if (base.IsInside(canonical) || canonical.IsInside(base)) {
        *detail = QStringLiteral("the item holds the trash or lies in it");
        return EINVAL;
    }
    int e = EnsurePrivateFolder(place->base + "/files");
    if (!e) e = EnsurePrivateFolder(place->base + "/info");
    if (e) *detail = QStringLiteral("cannot make files/ and info/ in ") + base.NativePath();
    return e;
}

} // namespace

int PrepareTrashFor(const FolderItem& item) {
    TrashPlace place;
    QByteArray canonicalItem;
    QString detail;
    return TrashPlaceFor(item, &place, &canonicalItem, &detail);
}

TrashResult MoveToTrash(const FolderItem& item) {
    TrashResult r;
    TrashPlace place;
    QByteArray canonicalItem;
    if ((r.error = TrashPlaceFor(item, &place, &canonicalItem, &r.detail))) return r;
    const QByteArray name = item.NameBytes();
    FolderItem base = FolderItem::FromNativeBytes(place.base);
    const QByteArray files = place.base + "/files";
    const QByteArray info = place.base + "/info";
    QByteArray original;
    if (place.topdir.isEmpty()) {
        original = item.PathBytes();
    } else {
        original = canonicalItem.mid(place.topdir == "/" ? 1 : place.topdir.size() + 1);
    }
    const QByteArray text = TrashInfoText(original, QDateTime::currentDateTime());

    // The info file's name is the item's name plus ".trashinfo": keep room.
    FreeName::NameCandidates candidates(BasicFileInfo::FInfo_GetNameBody(name),
                                        FreeName::SuffixFor(BasicFileInfo::FInfo_GetNameExtension(name)),
                                        FreeName::kNameLimit - 10);
    for (int attempt = 0; attempt < 100000; ++attempt) {
        QByteArray candidate = candidates.Next();
        if (candidate.isEmpty()) {
            r.error = ENAMETOOLONG;
            r.detail = QStringLiteral("no free name in the trash");
            r.noFreeName = true;
            return r;
        }
        QByteArray infoPath = info + '/' + candidate + ".trashinfo";
        int e = WriteInfoFile(infoPath, text);
        if (e == EEXIST) continue;
        if (e) {
            r.error = e;
            r.detail = QStringLiteral("cannot write ") + QFile::decodeName(infoPath);
            return r;
        }
        FolderItem target = FolderItem::FromNativeBytes(files + '/' + candidate);
        e = item.MoveTo(target, false);
        if (e == 0) {
            r.trashedItem = target;
            r.infoFile = FolderItem::FromNativeBytes(infoPath);
            return r;
        }
        unlink(infoPath.constData());
        if (e == EEXIST) continue;
        r.error = e;
        r.detail = QStringLiteral("cannot move the item into ") + base.NativePath();
        return r;
    }
    r.error = EEXIST;
    r.detail = QStringLiteral("no free name in the trash");
    r.noFreeName = true;
    return r;
}

bool ReadTrashInfo(const QByteArray& path, QByteArray* text) {
    return files::ReadSmallFile(path.constData(), text, kInfoLimit);
}

QByteArray TrashInfoPath(const QByteArray& text) {
    const QList<QByteArray> lines = text.split('\n');
    const qsizetype at = PathLine(lines);
    return at < 0 ? QByteArray() : QByteArray::fromPercentEncoding(lines[at].trimmed().mid(5));
}

int MakeTrashFolder(const FolderItem& folder) {
    if (folder.IsNull()) return EINVAL;
    return EnsurePath(folder.PathBytes());
}

bool IsTrashFiles(const FolderItem& folder) { return !folder.IsNull() && !TrashOfFilesFolder(folder).isEmpty(); }

bool TrashEntryTaken(const FolderItem& folder, const QByteArray& name) {
    if (folder.IsNull() || name.isEmpty()) return false;
    const QByteArray base = TrashOfFilesFolder(folder);
    if (base.isEmpty()) return false;
    struct stat st;
    return lstat((base + "/info/" + name + ".trashinfo").constData(), &st) == 0 || errno != ENOENT;
}

bool TrashItemMoved(const FolderItem& former, const FolderItem& now, int* failure) {
    if (failure) *failure = 0;
    if (former.IsNull() || former == now) return false;
    const QByteArray base = TrashOfFilesFolder(former.Parent());
    if (base.isEmpty() || !Gone(former)) return false;
    const QByteArray info = base + "/info/";
    const QByteArray entry = info + former.NameBytes() + ".trashinfo";
    if (!now.IsNull() && now.Parent() == former.Parent()) {
        QByteArray text;
        if (!ReadTrashInfo(entry, &text)) return false;
        const QByteArray renamed = info + now.NameBytes() + ".trashinfo";
        if (const int e = WriteInfoFile(renamed, WithPathName(text, now.NameBytes()))) {
            if (failure) *failure = e;
            return false;
        }
        // The entry under its new name is on the disk before the old one goes.
        files::SyncFolderOf(renamed);
    }
    if (unlink(entry.constData()) == 0) return true;
    if (errno == ENOENT) return false;
    // Its item is gone: the entry stays until the trash is next read.
    if (failure) *failure = errno;
    std::lock_guard lock(gStaleMutex);
    StaleEntries().insert(entry);
    return false;
}

int RemoveStaleEntries(const FolderItem& filesFolder, const QList<QByteArray>& listed) {
    const QByteArray base = TrashOfFilesFolder(filesFolder);
    if (base.isEmpty()) return 0;
    const QByteArray files = base + "/files/";
    const QByteArray info = base + "/info/";
    const int dir = open(info.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return 0;
    const QSet<QByteArray> present(listed.cbegin(), listed.cend());
    std::vector<QByteArray> names;
    FileSys::Real().ListFolder(dir, &names);
    const time_t now = time(nullptr);
    int removed = 0;
    for (const QByteArray& name : names) {
        if (!name.endsWith(".trashinfo")) continue;
        const QByteArray item = name.left(name.size() - 10);
        if (item.isEmpty() || present.contains(item)) continue;
        struct stat st;
        if (fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        bool known;
        {
            std::lock_guard lock(gStaleMutex);
            known = StaleEntries().count(info + name) > 0;
        }
        // Another program trashing an item makes its entry first: an entry
        // without its item is stale once it is older than such a move takes.
        if (!known && now - st.st_mtime < kStaleEntryAge) continue;
        struct stat itemSt;
        if (lstat((files + item).constData(), &itemSt) == 0 || errno != ENOENT) continue;
        if (unlinkat(dir, name.constData(), 0) != 0 && errno != ENOENT) continue;
        ++removed;
        std::lock_guard lock(gStaleMutex);
        StaleEntries().erase(info + name);
    }
    close(dir);
    return removed;
}

} // namespace kavio::desktop
