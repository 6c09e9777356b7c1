#include "model/KavioFolderLoader.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "model/ParallelWork.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/NameSort.h"
#include "platform/files/VolumeMng.h"
#include "runtime/Clock.h"

#include <QtCore/QCollator>
#include <QtCore/QCollatorSortKey>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

namespace kavio {

namespace {

// The stamp a listing is collecting on this thread, if any (set by
// LoadAsKavioFileStamped around the kind's Listing, which may be overridden).
thread_local ListingStamp* tStamp = nullptr;

// File systems whose folders' status-change time moves with every change
// of their entries, as every query sees it at once.
bool StampableFileSystem(int fd) {
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // ext2, ext3 and ext4 share it
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

// How old a folder's status-change time must be for a stamp, in nanoseconds.
constexpr int64_t kStampMargin = 250000000;

// The open folder's identity and status-change time, read before its
// entries: a stamp for `path`, or an invalid one.
ListingStamp StampOf(int fd, const QByteArray& path) {
    ListingStamp stamp;
    struct statx stx;
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_CTIME, &stx) != 0) return stamp;
    if ((stx.stx_mask & (STATX_INO | STATX_CTIME)) != (STATX_INO | STATX_CTIME)) return stamp;
    if (!StampableFileSystem(fd)) return stamp;
    struct timespec now;
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return stamp;
    // A change within the same tick of the file system's clock (a few
    // milliseconds at most) as the listing could leave the time as it is: a
    // time that recent says nothing.
    const auto nanoseconds = [](int64_t s, int64_t ns) { return s * 1000000000 + ns; };
    if (nanoseconds(stx.stx_ctime.tv_sec, stx.stx_ctime.tv_nsec) + kStampMargin >= nanoseconds(now.tv_sec, now.tv_nsec))
        return stamp;
    stamp.folder = path;
    stamp.device = makedev(stx.stx_dev_major, stx.stx_dev_minor);
    stamp.inode = stx.stx_ino;
    stamp.changedSeconds = stx.stx_ctime.tv_sec;
    stamp.changedNanoseconds = stx.stx_ctime.tv_nsec;
    stamp.valid = true;
    return stamp;
}

const QString kKavioFolderLoaderSender = QStringLiteral("KavioFolderLoader");

// A folder item or a link that leads to one: the folder to list, nil for
// anything else. One query for a folder, two for a link.
FolderItem FolderToList(const FolderItem& item, FileStat* stat = nullptr) {
    if (item.IsNull()) return {};
    const FileStat st = item.Stat(StatLinks::Follow);
    if (!st.exists || !st.isFolder) return {};
    if (stat) *stat = st;
    return st.isAlias ? item.ResolveAlias() : item;
}

// The entry names of the open folder but "." and "..", packed in one buffer
// (no allocation per name: a folder can hold a hundred thousand); false
// when it cannot be read. `fd` stays open.
bool ReadNames(int fd, std::vector<char>& bytes, std::vector<size_t>& starts) {
    const int own = ::dup(fd); // the listing takes its own descriptor
    if (own < 0) return false;
    DIR* dir = ::fdopendir(own);
    if (!dir) {
        const int error = errno;
        ::close(own);
        errno = error;
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        starts.push_back(bytes.size());
        bytes.insert(bytes.end(), name, name + std::strlen(name) + 1);
    }
    ::closedir(dir);
    return true;
}

// One name of a listing: where its bytes start in the listing's buffer and
// how many there are (a NUL follows them).
struct NamePlace {
    size_t start;
    size_t size;
};

// The names (in `bytes`, each ending with a NUL, starting at `starts`) in
// their name order: NameComp's, ties by the exact bytes. Names of printable
// ASCII alone (most folders) are put in order by the collator's ranks of
// their characters, without a collation key each: the first sixteen ranks
// of each name packed in two numbers beside its place, the rest compared
// only between names that share those. Others by their collation keys, made
// on several threads.
std::vector<NamePlace> NameOrder(const std::vector<char>& bytes, const std::vector<size_t>& starts) {
    const size_t count = starts.size();
    const auto sizeAt = [&](size_t i) { return (i + 1 < count ? starts[i + 1] : bytes.size()) - starts[i] - 1; };
    std::vector<NamePlace> order(count);
    const BasicFileInfo::AsciiNameOrder* ascii = BasicFileInfo::AsciiNameOrder::Get();
    for (size_t i = 0; ascii && i < count; ++i)
        if (!BasicFileInfo::AsciiNameOrder::Covers(bytes.data() + starts[i], sizeAt(i))) ascii = nullptr;
    if (ascii) {
        // Each name's ranks at the name's place in a buffer of their own
        // (never 0: a shorter name's padding sorts it first).
        std::vector<uint8_t> ranked(bytes.size());
        struct Ranked {
            uint64_t head; // ranks 0..7, the first in the top byte
            uint64_t tail; // ranks 8..15
            NamePlace name;
        };
        std::vector<Ranked> keyed(count);
        for (size_t i = 0; i < count; ++i) {
            const size_t n = sizeAt(i);
            uint8_t* const r = ranked.data() + starts[i];
            ascii->RankKey(bytes.data() + starts[i], n, r);
            uint64_t words[2] = {0, 0};
            for (size_t k = 0; k < n && k < 16; ++k) words[k / 8] |= uint64_t(r[k]) << (56 - 8 * (k % 8));
            keyed[i] = Ranked{words[0], words[1], NamePlace{starts[i], n}};
        }
        ParallelWork::StableSort(keyed, [&](const Ranked& a, const Ranked& b) {
            if (a.head != b.head) return a.head < b.head;
            if (a.tail != b.tail) return a.tail < b.tail;
            const size_t na = a.name.size, nb = b.name.size;
            if (na > 16 && nb > 16) {
                const int c = std::memcmp(ranked.data() + a.name.start + 16, ranked.data() + b.name.start + 16,
                                          std::min(na, nb) - 16);
                if (c != 0) return c < 0;
            }
            if (na != nb) return na < nb;
            return std::strcmp(bytes.data() + a.name.start, bytes.data() + b.name.start) < 0;
        });
        for (size_t p = 0; p < count; ++p) order[p] = keyed[p].name;
        return order;
    }
    std::vector<std::optional<QCollatorSortKey>> keys(count);
    ParallelWork::ForRanges(count, [&](size_t from, size_t to) {
        QCollator& collator = BasicFileInfo::NameCollator(); // one per thread
        for (size_t i = from; i < to; ++i)
            keys[i].emplace(collator.sortKey(QString::fromLocal8Bit(QByteArrayView(bytes.data() + starts[i], qsizetype(sizeAt(i))))));
    });
    std::vector<uint32_t> places(count);
    for (size_t i = 0; i < count; ++i) places[i] = uint32_t(i);
    ParallelWork::StableSort(places, [&](uint32_t a, uint32_t b) {
        return BasicFileInfo::NameKeyLess(*keys[a], *keys[b],
                                          [&] { return std::strcmp(bytes.data() + starts[a], bytes.data() + starts[b]) < 0; });
    });
    for (size_t p = 0; p < count; ++p) order[p] = NamePlace{starts[places[p]], sizeAt(places[p])};
    return order;
}

// The folder's children in name order with their facts, asked relative to
// the open folder. The names are put in order first, so that the facts land
// in their final places; for big folders the facts are read on several
// threads (a cold cache makes each query wait for the disk) and the sort
// runs on several too. The order is the listing's own
// (BasicFileInfo::FInfo_GetChildren): by NameComp, ties by the bytes.
// `stamp`, when given, gets what was seen of the folder before its entries
// were read, for the items' parent path `itemsFolder`.
QList<ListedChild> ChildrenWithFacts(const FolderItem& folder, ListingStamp* stamp = nullptr,
                                     const QByteArray& itemsFolder = {}) {
    if (folder.IsNull()) return {};
    const int fd = ::open(folder.PathBytes().constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (stamp) stamp->error = errno;
        return {};
    }
    if (stamp) *stamp = StampOf(fd, itemsFolder);
    std::vector<char> bytes;
    std::vector<size_t> starts;
    if (!ReadNames(fd, bytes, starts)) {
        if (stamp) stamp->error = errno;
        starts.clear();
    }
    const std::vector<NamePlace> order = NameOrder(bytes, starts);
    const size_t count = order.size();
    // The items in their order, made on this thread: allocations spread over
    // the threads' own heaps cost more than they save (each heap grows a
    // page at a time). The threads then ask the file system for the facts
    // of each, in place.
    QList<ListedChild> out(qsizetype(count), ListedChild{});
    ListedChild* const entries = out.data();
    for (size_t p = 0; p < count; ++p)
        entries[p].item = folder.ChildNamed(QByteArrayView(bytes.data() + order[p].start, qsizetype(order[p].size)));
    ParallelWork::ForRanges(count, [&](size_t from, size_t to) {
        for (size_t p = from; p < to; ++p)
            entries[p].facts = FolderItem::StatAt(fd, bytes.data() + order[p].start, StatLinks::Follow);
    });
    ::close(fd);
    // Entries gone since the listing drop out.
    out.removeIf([](const ListedChild& c) { return !c.facts.exists; });
    return out;
}

// A link whose facts are its own although they were asked for its target.
bool LeadsNowhere(const FileStat& st) { return st.isAlias && (st.mode & S_IFMT) == S_IFLNK; }

QString Ms(double microseconds) { return QString::number(std::llround(microseconds / 1000.0)); }

using FolderId = std::pair<uint64_t, uint64_t>; // device, inode

struct RecursiveWalk {
    const KavioFolderLoader& loader;
    std::set<FolderId> visited;
    QList<ListedChild>& list;
};

} // namespace

ListingStamp* KavioFolderLoader::SetListingStamp(ListingStamp* stamp) {
    ListingStamp* const previous = tStamp;
    tStamp = stamp;
    return previous;
}

bool ListingStamp::StillHolds() const {
    if (!valid) return false;
    struct statx stx;
    // Through a link, as the listing opened it: a link turned elsewhere fails.
    if (::statx(AT_FDCWD, folder.constData(), AT_STATX_FORCE_SYNC, STATX_INO | STATX_CTIME, &stx) != 0) return false;
    return (stx.stx_mask & (STATX_INO | STATX_CTIME)) == (STATX_INO | STATX_CTIME) &&
           makedev(stx.stx_dev_major, stx.stx_dev_minor) == device && stx.stx_ino == inode &&
           int64_t(stx.stx_ctime.tv_sec) == changedSeconds && int64_t(stx.stx_ctime.tv_nsec) == changedNanoseconds;
}

KavioFolderLoaderRef KavioFolderLoader::CreateDefault() { return std::make_shared<KavioFolderLoader>(); }

void KavioFolderLoader::CopyFlags(const KavioFolderLoader* from) {
    if (!from) return;
    IsRecursive = from->IsRecursive;
    IsRidDotFile = from->IsRidDotFile;
    IsRidInvisible = from->IsRidInvisible;
    IsRidNoImgFile = from->IsRidNoImgFile;
    IsRidFolder = from->IsRidFolder;
}

bool KavioFolderLoader::PassesNameFilters(const FolderItem& child) const {
    if (child.IsNull()) return false;
    // Invisible, and dot names: a name starting with "." either way.
    if ((IsRidInvisible || IsRidDotFile) && !child.IsVisible()) return false;
    return true;
}

QList<ListedChild> KavioFolderLoader::Listing(const FolderItem& folder) const {
    const double t0 = Clock::Microseconds();
    FileStat st;
    const FolderItem listed = FolderToList(folder, &st);
    if (listed.IsNull()) return {};
    try {
        return IsRecursive ? GetRecursive(listed, st) : GetChildren(folder, listed, t0);
    } catch (const std::exception& e) {
        ErrMng::LogError(kKavioFolderLoaderSender, QStringLiteral("Fail to load,") + ErrMng::MessageOf(e));
        return {};
    }
}

QList<FolderItem> KavioFolderLoader::Load(const FolderItem& folder) const {
    const QList<ListedChild> listing = Listing(folder);
    QList<FolderItem> items;
    items.reserve(listing.size());
    for (const ListedChild& child : listing) items.append(child.item);
    return items;
}

QList<ListedChild> KavioFolderLoader::GetChildren(const FolderItem& folder, const FolderItem& listed, double t0) const {
    const double t1 = Clock::Microseconds();
    QList<ListedChild> result;
    double t2 = t1;
    qsizetype kept = 0;
    try {
        ListingStamp* const stamp = tStamp;
        result = ChildrenWithFacts(listed, stamp, folder.PathBytes());
        t2 = Clock::Microseconds();
        const bool linked = listed != folder;
        // The accepted entries move to the front of the listing itself.
        ListedChild* const entries = result.data();
        for (qsizetype i = 0; i < result.size(); ++i) {
            ListedChild& found = entries[i];
            // Through a link the children keep the path the folder was opened by.
            if (linked) found.item = folder.ChildBytes(found.item.NameBytes());
            if (!PassesNameFilters(found.item)) continue;
            if (IsRidFolder || IsRidNoImgFile) {
                // A folder, or a link to one (the facts are the target's).
                const bool isFolder = found.facts.isFolder;
                if (IsRidFolder && isFolder) continue;
                if (IsRidNoImgFile && !isFolder && !BasicFileInfo::FInfo_IsImageFile(found.item)) continue;
            }
            if (kept != i) entries[kept] = std::move(found);
            ++kept;
        }
    } catch (const std::exception&) {
        // The walk stops; what was accepted so far is the listing.
        ErrMng::LogCaught(kKavioFolderLoaderSender, QStringLiteral("load"));
    }
    result.resize(kept);
    if (result.size() > kTimingLogThreshold) {
        const double t3 = Clock::Microseconds();
        LogMng::AddToLog(kKavioFolderLoaderSender, QStringLiteral("load %1 files. time=%2ms / %3ms / %4ms")
                                      .arg(result.size())
                                      .arg(Ms(t1 - t0), Ms(t2 - t1), Ms(t3 - t2)));
    }
    return result;
}

namespace {

// One visit of the recursive walk. `counter` holds the entries present when
// the visit began plus the files this visit appended itself.
void WalkFolder(RecursiveWalk& walk, const FolderItem& folder) {
    const KavioFolderLoader& loader = walk.loader;
    qsizetype counter = walk.list.size();
    const QList<ListedChild> children = BasicFileInfo::FInfo_GetChildrenWithFacts(folder, StatLinks::Follow);
    for (const ListedChild& child : children) {
        if (child.item.IsNull()) continue;
        if (loader.IsRidInvisible && !child.item.IsVisible()) continue;
        if (loader.IsRidDotFile && child.item.NameBytes().startsWith('.')) continue;
        const FileStat& st = child.facts;
        if (LeadsNowhere(st)) continue;
        if (st.isFolder) {
            // A folder met again (through a link, or a link up the tree) is
            // not walked twice: the walk always ends.
            if (!walk.visited.insert({st.device, st.inode}).second) continue;
            const FolderItem target = st.isAlias ? child.item.ResolveAlias() : child.item;
            if (target.IsNull()) continue;
            WalkFolder(walk, target);
            if (counter > KavioFolderLoader::kRecursiveLimit) return;
            continue;
        }
        if (loader.IsRidNoImgFile && !BasicFileInfo::FInfo_IsImageFile(child.item)) continue;
        walk.list.append(child);
        ++counter;
        if (counter > KavioFolderLoader::kRecursiveLimit) return;
    }
}

} // namespace

QList<ListedChild> KavioFolderLoader::GetRecursive(const FolderItem& listed, const FileStat& listedFacts) const {
    QList<ListedChild> list;
    RecursiveWalk walk{*this, {}, list};
    walk.visited.insert({listedFacts.device, listedFacts.inode});
    WalkFolder(walk, listed);
    return list;
}

namespace {

// The facts of volumes, as a listing reads them.
QList<ListedChild> WithFacts(const QList<FolderItem>& items) {
    QList<ListedChild> out;
    out.reserve(items.size());
    for (const FolderItem& item : items)
        if (!item.IsNull()) out.append(ListedChild{item, item.Stat(StatLinks::Follow)});
    return out;
}

} // namespace

QList<ListedChild> KavioDesktopFolderLoader::Listing(const FolderItem& folder) const {
    QList<ListedChild> list = KavioFolderLoader::Listing(folder);
    QList<FolderItem> volumes = VolumeMng::Volumes();
    std::reverse(volumes.begin(), volumes.end());
    list.append(WithFacts(volumes));
    return list;
}

// A mount point is a folder by the mount table's word: no volume is asked,
// so one that does not answer (a network share whose server is gone) holds
// neither the listing nor the window drawing it; what else its row shows is
// learnt by the looks at the item, on their workers.
QList<ListedChild> KavioComputerFolderLoader::Listing(const FolderItem& folder) const {
    (void)folder;
    QList<ListedChild> out;
    for (const FolderItem& volume : VolumeMng::Volumes())
        if (!volume.IsNull()) out.append(ListedChild{volume, FileStat::OfKind(true, false)});
    return out;
}

} // namespace kavio
