/*
 * Keeps a cleaned absolute path as bytes and derives names, URLs, facts and changes on disk from
 * it. Paths enter through CleanPath, or through Parent and ChildNamed, which keep a clean path
 * clean and so skip that pass; the string code relies on there being no doubled or trailing slash.
 * Facts come from statx by way of CallStat, and StatAt turns them into a FileStat. Listings open
 * the folder once and can query its children relative to that descriptor. Copies and moves are
 * handed to CopyEngine, while trees are removed here, entry by entry below open folders.
 */
#include "runtime/FolderItem.h"

#include "runtime/files/CopyEngine.h"
#include "runtime/files/PermissionBits.h"
#include "runtime/files/ShellForm.h"

#include <QtCore/QFile>

#include <atomic>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace kavio {

namespace {

FileTime ToFileTime(const struct statx_timestamp& t) { return FileTime{int64_t(t.tv_sec), int32_t(t.tv_nsec)}; }

// Null stands for the real statx. The release store in SetStatCall pairs with the acquire load in
// CallStat, so what a replacement set up beforehand is visible to the thread that calls it.
std::atomic<FolderItem::StatCall> gStatCall{nullptr};

int CallStat(int dirfd, const char* path, int flags, unsigned int mask, struct statx* buffer) {
    // Loaded once, so the null test and the call use the same pointer.
    const FolderItem::StatCall call = gStatCall.load(std::memory_order_acquire);
    return call ? call(dirfd, path, flags, mask, buffer) : ::statx(dirfd, path, flags, mask, buffer);
}

// The type bits of an item itself; 0 when it does not exist.
uint32_t TypeOf(const QByteArray& path) {
    struct statx stx;
    // Any failure gives 0, not just a missing item: a path behind a folder we may not search also
    // counts as not existing. Asking for STATX_TYPE alone keeps the query small.
    if (path.isEmpty() || CallStat(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &stx) != 0)
        return 0;
    return stx.stx_mode & S_IFMT;
}

// Expects a buffer that a successful call has filled; exists is set without further checks.
FileStat FactsOf(const struct statx& stx) {
    FileStat fs;
    fs.exists = true;
    fs.mode = stx.stx_mode;
    fs.isFolder = S_ISDIR(stx.stx_mode);
    fs.isAlias = S_ISLNK(stx.stx_mode);
    fs.isRegular = S_ISREG(stx.stx_mode);
    // A folder or link has a size of its own in statx, but it is reported as 0 here.
    fs.length = fs.isRegular ? int64_t(stx.stx_size) : 0;
    fs.uid = stx.stx_uid;
    fs.gid = stx.stx_gid;
    // Right for an item seen as itself; StatAt overwrites it when it has followed a link.
    fs.entryOwner = stx.stx_uid;
    fs.device = makedev(stx.stx_dev_major, stx.stx_dev_minor);
    fs.inode = stx.stx_ino;
    // The attributes mask tells which attributes the file system reports at all; without that bit,
    // a clear attribute would say nothing.
    fs.immutable = (stx.stx_attributes_mask & STATX_ATTR_IMMUTABLE) && (stx.stx_attributes & STATX_ATTR_IMMUTABLE);
    // A link's own permission bits mean nothing: what guards it is its folder.
    fs.writable = fs.isAlias || PermissionBits::MayWrite(stx.stx_mode, stx.stx_uid, stx.stx_gid);
    fs.modifiedTime = ToFileTime(stx.stx_mtime);
    fs.changedTime = ToFileTime(stx.stx_ctime);
    // stx_mask tells which fields were really filled in; the birth time is missing on some file
    // systems.
    fs.createdTime = (stx.stx_mask & STATX_BTIME) ? ToFileTime(stx.stx_btime) : fs.modifiedTime;
    return fs;
}

// Call it directly on the result of the system call, before anything else can change errno. A
// failure with errno 0 becomes EIO, so that a failure is never answered as 0, which means done.
int Err(int rc) { return rc == 0 ? 0 : (errno ? errno : EIO); }

bool ValidName(QByteArrayView name) {
    // memchr: a listing asks this of every child.
    const size_t n = size_t(name.size());
    // The length is tested first, so memchr never sees the pointer of an empty view. "..." and
    // ".a" are valid names; "a/b" is not.
    return n != 0 && name != "." && name != ".." && !std::memchr(name.data(), '/', n) && !std::memchr(name.data(), 0, n);
}

// Removes the entry `name` of the open folder `dirfd` and everything inside
// it. Works on open folders, so no link met on the way is ever followed.
int DeleteTreeAt(int dirfd, const char* name) {
    struct stat st;
    if (fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return Err(unlinkat(dirfd, name, 0));
    // O_NOFOLLOW covers the moment since fstatat: if the entry has become a link meanwhile, the
    // open fails instead of entering the link's target.
    int fd = openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        // Saved before close, which may set errno itself. On success the DIR owns fd, and closedir
        // closes it.
        int e = errno;
        close(fd);
        return e;
    }
    // The names are gathered before anything is removed, so the folder does not change under
    // readdir. The folder stays open during the recursion, which costs one descriptor per level of
    // depth.
    std::vector<QByteArray> names;
    while (struct dirent* ent = readdir(dir)) {
        if (strcmp(ent->d_name, ".") == 0 || strcmp(ent->d_name, "..") == 0) continue;
        names.emplace_back(ent->d_name);
    }
    // A failure does not stop the work: the other children are still removed. The first error is
    // the one answered, since a child left behind makes the removal of the folder itself fail too,
    // with the less telling ENOTEMPTY.
    int first = 0;
    for (const QByteArray& n : names) {
        int e = DeleteTreeAt(fd, n.constData());
        if (e && !first) first = e;
    }
    closedir(dir);
    int e = Err(unlinkat(dirfd, name, AT_REMOVEDIR));
    return first ? first : e;
}

} // namespace

// ---------------------------------------------------------------- paths

QByteArray FolderItem::CleanPath(const QByteArray& path) {
    // Works on the text alone and never asks the file system, so ".." removes the part before it
    // even where that part is a link. "/a/./b/../c//" becomes "/a/c".
    if (path.isEmpty()) return {};
    QByteArray full = path;
    if (!full.startsWith('/')) {
        char buf[PATH_MAX];
        // Without a current folder a relative path has no meaning, and the result is the nil
        // item's empty path.
        if (!getcwd(buf, sizeof buf)) return {};
        full = QByteArray(buf) + '/' + full;
    }
    std::vector<QByteArray> parts;
    for (const QByteArray& part : full.split('/')) {
        if (part.isEmpty() || part == ".") continue;
        if (part == "..") {
            // At the root ".." has nothing to remove and is dropped: "/../x" becomes "/x".
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    if (parts.empty()) return QByteArrayLiteral("/");
    QByteArray out;
    out.reserve(full.size());
    for (const QByteArray& part : parts) {
        out += '/';
        out += part;
    }
    return out;
}

FolderItem::FolderItem(const QString& path) : path_(CleanPath(QFile::encodeName(path))) {}

// The extra int selects the private constructor, which stores its bytes unchecked; whoever uses it
// must pass a cleaned path.
FolderItem FolderItem::FromNativeBytes(const QByteArray& path) { return FolderItem(CleanPath(path), 0); }

FolderItem FolderItem::FromURL(const QUrl& url) {
    if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0) return {};
    // The fully encoded form is plain ASCII, so toLatin1 loses nothing. Undoing the escapes
    // afterwards gives raw bytes: "%FF" becomes the single byte 0xFF, which need not be valid
    // UTF-8.
    QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
    if (encoded.isEmpty()) return {};
    return FromNativeBytes(QByteArray::fromPercentEncoding(encoded));
}

FolderItem FolderItem::FromURLPath(const QString& urlText) { return FromURL(QUrl(urlText)); }

QString FolderItem::NativePath() const { return QFile::decodeName(path_); }

QString FolderItem::ShellPath() const { return ShellForm::Write(path_); }

QString FolderItem::URLPath() const {
    if (IsNull()) return {};
    return QStringLiteral("file://") + QString::fromLatin1(path_.toPercentEncoding("/"));
}

QUrl FolderItem::URL() const { return IsNull() ? QUrl() : QUrl(URLPath(), QUrl::StrictMode); }

QByteArray FolderItem::NameBytes() const {
    if (IsNull()) return {};
    if (path_ == "/") return path_;
    return path_.mid(path_.lastIndexOf('/') + 1);
}

// Decoded straight from the path's tail (as QFile::decodeName does): a
// folder's sort and listing ask every item's name.
QString FolderItem::Name() const {
    if (IsNull()) return {};
    if (path_ == "/") return QStringLiteral("/");
    return QString::fromLocal8Bit(QByteArrayView(path_).sliced(path_.lastIndexOf('/') + 1));
}

QString FolderItem::DisplayName() const { return Name(); }

FolderItem FolderItem::Parent() const {
    if (IsNull() || path_ == "/") return {};
    int slash = path_.lastIndexOf('/');
    // For "/a/b" the last slash is at 2, leaving "/a"; for "/a" it is at 0, and the root must be
    // named outright because left(0) would be the nil item.
    return FolderItem(slash <= 0 ? QByteArrayLiteral("/") : path_.left(slash), 0);
}

FolderItem FolderItem::Child(const QString& name) const { return ChildBytes(QFile::encodeName(name)); }

FolderItem FolderItem::ChildBytes(const QByteArray& name) const { return ChildNamed(QByteArrayView(name)); }

FolderItem FolderItem::ChildNamed(QByteArrayView name) const {
    // With the name checked, joining it to a clean path gives a clean path, so CleanPath is not
    // needed.
    if (IsNull() || !ValidName(name)) return {};
    // One allocation, filled in place: a folder's listing makes a path per
    // child.
    const qsizetype base = path_.size() == 1 && path_[0] == '/' ? 0 : path_.size();
    // The root contributes no bytes of its own, so its child "x" is "/x" and not "//x". For "/a"
    // and "b" the size is 2 + 1 + 1 = 4, and the three writes below fill every byte of the
    // uninitialized buffer.
    QByteArray path(base + 1 + name.size(), Qt::Uninitialized);
    char* const out = path.data();
    std::memcpy(out, path_.constData(), size_t(base));
    out[base] = '/';
    std::memcpy(out + base + 1, name.data(), size_t(name.size()));
    return FolderItem(std::move(path), 0);
}

bool FolderItem::IsInside(const FolderItem& other) const {
    if (IsNull() || other.IsNull()) return false;
    if (path_ == other.path_ || other.path_ == "/") return true;
    // The byte after the prefix must be a slash: "/a/b" lies inside "/a", but "/ab" does not,
    // though it starts with the same bytes.
    return path_.size() > other.path_.size() && path_.startsWith(other.path_) && path_[other.path_.size()] == '/';
}

// ---------------------------------------------------------------- facts

QDateTime FileTime::ToDateTime() const { return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + nanoseconds / 1000000); }

FileStat FileStat::OfKind(bool folder, bool alias) {
    FileStat facts;
    facts.exists = true;
    facts.isFolder = folder;
    facts.isAlias = alias;
    facts.isRegular = !folder && !alias;
    facts.mode = folder ? S_IFDIR : S_IFREG;
    return facts;
}

QDateTime FileStat::Created() const { return exists ? createdTime.ToDateTime() : QDateTime(); }
QDateTime FileStat::Modified() const { return exists ? modifiedTime.ToDateTime() : QDateTime(); }

void FolderItem::SetStatCall(StatCall call) { gStatCall.store(call, std::memory_order_release); }

FileStat FolderItem::StatAt(int dirfd, const char* name, StatLinks links) {
    constexpr unsigned int kMask = STATX_BASIC_STATS | STATX_BTIME;
    struct statx stx;
    // The entry itself is asked first, since only this answer shows that it is a link and who owns
    // it.
    if (CallStat(dirfd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kMask, &stx) != 0) return {};
    if (links == StatLinks::Keep || !S_ISLNK(stx.stx_mode)) return FactsOf(stx);
    // What the user sees of a link is its target; a link that leads nowhere
    // is seen as itself.
    struct statx target;
    if (CallStat(dirfd, name, AT_NO_AUTOMOUNT, kMask, &target) != 0) return FactsOf(stx);
    // Mixes two answers: for a link of user 1000 to a folder of user 0, isFolder and isAlias are
    // both true, uid is 0 and entryOwner is 1000.
    FileStat fs = FactsOf(target);
    fs.isAlias = true;
    fs.entryOwner = stx.stx_uid;
    return fs;
}

FileStat FolderItem::Stat(StatLinks links) const {
    if (IsNull()) return {};
    return StatAt(AT_FDCWD, path_.constData(), links);
}

bool FolderItem::Exists() const { return TypeOf(path_) != 0; }

bool FolderItem::IsFolder() const { return TypeOf(path_) == S_IFDIR; }

bool FolderItem::IsAlias() const { return TypeOf(path_) == S_IFLNK; }

bool FolderItem::IsVisible() const {
    // The name's first byte, read in place: listings ask every child.
    const char* const bytes = path_.constData();
    const void* const slash = ::memrchr(bytes, '/', size_t(path_.size()));
    // For "/a/.b" the name starts at 3 and is hidden. The root and the nil item have no byte there
    // and count as visible. A hidden folder further up the path plays no part.
    const qsizetype start = slash ? static_cast<const char*>(slash) - bytes + 1 : 0;
    return !(start < path_.size() && bytes[start] == '.');
}

bool FolderItem::IsLocked() const { return Stat().IsLocked(); }

bool FolderItem::IsWritable() const {
    FileStat st = Stat();
    // Not the opposite of IsLocked: for a missing item both answer false.
    return st.exists && st.writable && !st.immutable;
}

int64_t FolderItem::Length() const { return Stat().length; }

QDateTime FolderItem::CreationDate() const { return Stat().Created(); }

QDateTime FolderItem::ModificationDate() const { return Stat().Modified(); }

namespace {

// Calls each(fd, name) for every entry of the folder but "." and "..", with
// the folder open as fd. Nothing for a missing item or a plain file.
template <class Each>
void ForEachEntry(const QByteArray& path, Each each) {
    if (path.isEmpty()) return;
    // O_NOFOLLOW makes a link to a folder list as empty, and O_DIRECTORY does the same for a plain
    // file. Callers cannot tell these cases from an empty folder.
    int fd = open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return;
    }
    while (struct dirent* ent = readdir(dir)) {
        if (strcmp(ent->d_name, ".") == 0 || strcmp(ent->d_name, "..") == 0) continue;
        // The name lies in readdir's buffer and holds only until the next entry is read, so the
        // callback must copy what it keeps.
        each(fd, ent->d_name);
    }
    closedir(dir);
}

} // namespace

QList<FolderItem> FolderItem::Children() const {
    QList<FolderItem> out;
    ForEachEntry(path_, [&](int, const char* name) { out.append(ChildBytes(QByteArray(name))); });
    return out;
}

QList<ListedChild> FolderItem::ChildrenWithFacts(StatLinks links) const {
    QList<ListedChild> out;
    ForEachEntry(path_, [&](int fd, const char* name) {
        // Asked through the open descriptor, so the answers stay with the folder being listed even
        // if its path is renamed meanwhile.
        const FileStat facts = StatAt(fd, name, links);
        if (facts.exists) out.append(ListedChild{ChildBytes(QByteArray(name)), facts}); // else went away meanwhile
    });
    return out;
}

int FolderItem::Count() const { return int(Children().size()); }

// Canonical resolves links anywhere in the path, so an alias may come back under another parent.
// An item that is no link is returned unchanged, even when a folder above it is one.
FolderItem FolderItem::ResolveAlias() const { return IsAlias() ? Canonical() : *this; }

FolderItem FolderItem::Canonical() const {
    if (IsNull()) return {};
    // With a null buffer realpath allocates the result, which must be freed once its bytes are
    // copied.
    char* real = realpath(path_.constData(), nullptr);
    if (!real) return {};
    FolderItem out = FromNativeBytes(QByteArray(real));
    free(real);
    return out;
}

// ---------------------------------------------------------------- changes

int FolderItem::CreateAsFolder() const {
    if (IsNull()) return EINVAL;
    return Err(mkdir(path_.constData(), 0777));
}

int FolderItem::CopyFileTo(const FolderItem& target) const {
    if (IsFolder()) return EISDIR;
    return CopyTreeTo(target);
}

int FolderItem::CopyTreeTo(const FolderItem& target) const {
    CopyEngine engine;
    int e = engine.Copy(*this, target);
    // Finish runs even after a failed copy; its own error is answered only when the copy itself
    // succeeded.
    int flushed = engine.Finish();
    return e ? e : flushed;
}

int FolderItem::MoveTo(const FolderItem& target, bool acrossVolumes) const {
    CopyEngine engine;
    int e = engine.Move(*this, target, acrossVolumes);
    int flushed = engine.Finish();
    return e ? e : flushed;
}

int FolderItem::Rename(const QByteArray& newName) const {
    if (!ValidName(newName)) return EINVAL;
    FolderItem parent = Parent();
    // The root has no parent and cannot be renamed.
    if (parent.IsNull()) return EINVAL;
    return MoveTo(parent.ChildBytes(newName));
}

int FolderItem::Delete() const {
    if (IsNull()) return EINVAL;
    struct stat st;
    if (lstat(path_.constData(), &st) != 0) return errno;
    // rmdir refuses a folder that still has entries, which is what keeps the contents from being
    // lost.
    return Err(S_ISDIR(st.st_mode) ? rmdir(path_.constData()) : unlink(path_.constData()));
}

int FolderItem::DeleteTree() const {
    if (IsNull() || path_ == "/") return EINVAL;
    FolderItem parent = Parent();
    int dirfd = open(parent.path_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) return errno;
    // The temporary byte array lives until the call returns, so the pointer stays valid throughout
    // the recursion.
    int e = DeleteTreeAt(dirfd, NameBytes().constData());
    close(dirfd);
    return e;
}

} // namespace kavio
