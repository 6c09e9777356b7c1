// FolderItem: one file-system item by absolute path.
//
// A small value type (one implicitly shared byte string), cheap to copy and
// to make by the hundred thousand. Linux names are bytes: the path is kept as
// the exact bytes of the file system, so a name that is not valid UTF-8 still
// reaches the right file; the QString accessors are for display and for text
// that the user typed.
//
// Nothing here follows symbolic links unless it says so: an "alias" is a
// symbolic link, and asking an alias whether it is a folder answers for the
// link itself. Queries go to the file system on every call; Stat() gathers
// every fact in one call for code that needs several, and ChildrenWithFacts
// lists a folder with the facts of each child read once, relative to the
// open folder.
//
// Every query of an item's facts goes through one call, statx, which tests
// may replace (SetStatCall) to count or fail the queries.
//
// Operations that change the file system never replace an existing item and
// answer an errno value: 0 for success.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <cstdint>

struct statx;

namespace kavio {

// A time stamp of the file system, to the nanosecond.
struct FileTime {
    int64_t seconds = 0;     // since 1970-01-01 00:00 UTC
    int32_t nanoseconds = 0; // 0 to 999,999,999
    // Seconds since 1970, the fraction kept.
    double TotalSeconds() const { return double(seconds) + double(nanoseconds) / 1e9; }
    // The moment to the millisecond, in local time.
    QDateTime ToDateTime() const;
    bool operator==(const FileTime&) const = default;
};

// Whether a query of facts follows a symbolic link.
enum class StatLinks {
    Keep,   // the facts of the item itself, a link included
    Follow, // a link's target's facts; a link that leads nowhere answers for itself
};

// The facts of one item, read in one call (two for a link that is followed).
struct FileStat {
    bool exists = false;
    bool isFolder = false;    // a directory (StatLinks::Keep: a real one, not a link to one)
    bool isAlias = false;     // the item itself is a symbolic link (also when followed)
    bool isRegular = false;   // a plain file
    bool immutable = false;   // the file system's immutable attribute
    bool writable = false;    // a write permission bit applies to us
    int64_t length = 0;       // bytes of a plain file; 0 for anything else
    FileTime createdTime;     // birth time where the file system keeps it, else modified
    FileTime modifiedTime;
    FileTime changedTime;     // the inode's change time: any write, link, rename or change of its facts
    uint32_t mode = 0;
    uint32_t uid = 0;
    uint32_t gid = 0;
    uint32_t entryOwner = 0;  // who owns the entry in its folder: a followed link's own owner, else uid
    uint64_t device = 0;
    uint64_t inode = 0;
    bool IsLocked() const { return exists && (immutable || !writable); }
    // The facts of an item known only by its kind, as a listing saw it (a
    // folder, a link, else a plain file): there, with nothing else known.
    static FileStat OfKind(bool folder, bool alias);
    // The dates as calendar values; invalid when the item does not exist.
    QDateTime Created() const;
    QDateTime Modified() const;
};

// One entry of a folder's listing with its facts (defined below FolderItem).
struct ListedChild;

class FolderItem {
public:
    // The nil item.
    FolderItem() = default;
    // An item from a path as the user or the program writes it (UTF-8). A
    // relative path is taken from the current folder; "." and ".." parts and
    // doubled slashes are removed. An empty path gives the nil item.
    explicit FolderItem(const QString& path);
    // An item from the exact bytes of a path.
    static FolderItem FromNativeBytes(const QByteArray& path);
    // An item from a "file:" URL (percent escapes give bytes); nil for other URLs.
    static FolderItem FromURL(const QUrl& url);
    static FolderItem FromURLPath(const QString& urlText);

    bool IsNull() const { return path_.isEmpty(); }
    explicit operator bool() const { return !IsNull(); }

    // --- names and paths
    const QByteArray& PathBytes() const { return path_; }
    QString NativePath() const;           // decoded for display and for Qt calls
    QString ShellPath() const;            // exact, as a shell reads it (ShellForm)
    QString URLPath() const;              // "file:///..." with percent escapes
    QUrl URL() const;
    QByteArray NameBytes() const;         // "" for the nil item, "/" for the root
    QString Name() const;
    QString DisplayName() const;          // the name as shown: the name, "/" for the root
    FolderItem Parent() const;            // nil for the root and the nil item
    // The child of that name, or nil when the name is not one name ("", ".",
    // "..", a "/" or a NUL in it).
    FolderItem Child(const QString& name) const;
    FolderItem ChildBytes(const QByteArray& name) const;
    // The same from a name's bytes in place (a listing's buffer): one
    // allocation, the path's.
    FolderItem ChildNamed(QByteArrayView name) const;
    // True when this item is `other` or lies inside it (by path).
    bool IsInside(const FolderItem& other) const;

    // --- facts (each reads the file system now)
    FileStat Stat(StatLinks links = StatLinks::Keep) const;
    bool Exists() const;                  // the item itself, a dangling link included
    bool IsFolder() const;                // a real directory, not a link to one
    bool IsAlias() const;                 // a symbolic link
    bool IsVisible() const;               // name not starting with "."
    bool IsLocked() const;                // immutable, or no write permission on it
    bool IsWritable() const;
    int64_t Length() const;
    QDateTime CreationDate() const;       // invalid when the item does not exist
    QDateTime ModificationDate() const;   // invalid when the item does not exist

    // The children as the file system lists them ("." and ".." left out),
    // links not followed. Empty for a missing item or a plain file.
    QList<FolderItem> Children() const;
    // The children with their facts, each read once relative to the open
    // folder (statx on the folder's descriptor and the name). An entry that
    // went away between the listing and its query is left out.
    QList<ListedChild> ChildrenWithFacts(StatLinks links) const;
    int Count() const;

    // The item at the end of a chain of links; the item itself when it is no
    // link; nil when a link leads nowhere (missing target, a loop).
    FolderItem ResolveAlias() const;

    // The same item by its canonical path (every link resolved), or nil when
    // it cannot be reached.
    FolderItem Canonical() const;

    // --- changes (errno values: 0 done)
    // Makes the folder (mode 0777 less the umask); EEXIST when anything is there.
    int CreateAsFolder() const;
    // The three below are CopyEngine batches of one item (see
    // runtime/files/CopyEngine.h): nothing is ever replaced, a copy is
    // written under a temporary dot name and appears whole or not at all,
    // links are copied as links, mode, times and user attributes go with the
    // items, and the target's file system is flushed once before they return.
    // Copies this plain file or link to `target`, which must not exist. A
    // folder gives EISDIR (see CopyTreeTo).
    int CopyFileTo(const FolderItem& target) const;
    // Copies this item and, for a folder, everything inside it, to `target`
    // (which must not exist), links not followed. On failure nothing of the
    // copy is left.
    int CopyTreeTo(const FolderItem& target) const;
    // Moves (renames) this item to `target` without ever replacing an item
    // there (EEXIST). Across file systems (EXDEV) the item is copied whole,
    // flushed, and then removed, unless acrossVolumes is false. When the
    // removal fails the copy stays and the failure is answered.
    int MoveTo(const FolderItem& target, bool acrossVolumes = true) const;
    // Renames within the same folder; the same rules as MoveTo.
    int Rename(const QByteArray& newName) const;
    // Removes a plain file, a link or an empty folder; never a folder's
    // contents.
    int Delete() const;
    // Removes this item and, for a folder, everything inside it, never
    // following a link out of the tree.
    int DeleteTree() const;

    friend bool operator==(const FolderItem& a, const FolderItem& b) { return a.path_ == b.path_; }
    friend bool operator!=(const FolderItem& a, const FolderItem& b) { return a.path_ != b.path_; }
    friend bool operator<(const FolderItem& a, const FolderItem& b) { return a.path_ < b.path_; }

    // The facts of the entry `name` of the open folder `dirfd` (AT_FDCWD for a
    // path). For walks that work on open folders.
    static FileStat StatAt(int dirfd, const char* name, StatLinks links = StatLinks::Keep);

    // The one call through which every query of facts above goes; it has the
    // signature of statx(2). Tests replace it to count or fail queries; null
    // puts statx back. Set it while no other thread queries facts.
    using StatCall = int (*)(int dirfd, const char* path, int flags, unsigned int mask, struct ::statx* buffer);
    static void SetStatCall(StatCall call);

    // Lexical clean-up of a path: absolute, no "." or ".." parts, no doubled or
    // trailing slash. Exposed for tests and for callers that compare paths.
    static QByteArray CleanPath(const QByteArray& path);

private:
    explicit FolderItem(QByteArray cleaned, int) : path_(std::move(cleaned)) {}
    QByteArray path_;
};

struct ListedChild {
    FolderItem item;
    FileStat facts;
};

inline size_t qHash(const FolderItem& item, size_t seed = 0) { return qHash(item.PathBytes(), seed); }

} // namespace kavio
