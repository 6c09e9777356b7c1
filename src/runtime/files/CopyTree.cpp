/*
 * Lists a source tree into a flat plan, and renames or deletes items relative to open folder
 * descriptors. Plan::Build records the facts of each entry through StatAt; the copier then marks
 * what it copied, and RemoveCopiedAt compares those facts with a fresh look before it deletes
 * anything. RemoveTreeAt deletes without such a check, so it suits only trees the caller may
 * discard whole. Symbolic links are treated as items themselves and not followed.
 */
#include "runtime/files/CopyTree.h"

#include "runtime/files/CopyProgress.h"
#include "runtime/files/FileSys.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/sysmacros.h>

namespace kavio::copyengine {

// ---------------------------------------------------------------- descriptors

Fd::~Fd() {
    if (fd_ >= 0) sys_.Close(fd_);
}

int Fd::Close() {
    // Closing twice is harmless, and after a close the destructor has nothing left to do, even if
    // that close reported an error.
    if (fd_ < 0) return 0;
    int e = sys_.Close(fd_);
    fd_ = -1;
    return e;
}

int StatAt(FileSys& sys, int dirfd, const char* name, Facts* facts) {
    struct statx stx {};
    // An empty name asks about the open descriptor dirfd itself, which no rename can swap for
    // another item.
    const int flags = AT_SYMLINK_NOFOLLOW | (name[0] == '\0' ? AT_EMPTY_PATH : 0);
    if (int e = sys.StatAt(dirfd, name, flags, &stx)) return e;
    facts->mode = stx.stx_mode;
    // Folders and links count as 0 bytes, so plan totals hold plain file contents only.
    facts->size = S_ISREG(stx.stx_mode) ? int64_t(stx.stx_size) : 0;
    facts->device = makedev(stx.stx_dev_major, stx.stx_dev_minor);
    facts->inode = stx.stx_ino;
    facts->atime = {stx.stx_atime.tv_sec, long(stx.stx_atime.tv_nsec)};
    facts->mtime = {stx.stx_mtime.tv_sec, long(stx.stx_mtime.tv_nsec)};
    facts->ctime = {stx.stx_ctime.tv_sec, long(stx.stx_ctime.tv_nsec)};
    return 0;
}

namespace {

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

bool SameUnchanged(const Facts& then, const Facts& now) {
    if (then.device != now.device || then.inode != now.inode || (then.mode & S_IFMT) != (now.mode & S_IFMT))
        return false;
    // A folder's times change as its own entries are deleted, so only its identity counts; entries
    // added later are caught when the folder's removal fails.
    if (S_ISDIR(now.mode)) return true;
    // The change time also reveals an edit whose modification time was set back afterwards.
    return then.size == now.size && SameTime(then.mtime, now.mtime) && SameTime(then.ctime, now.ctime);
}

// ---------------------------------------------------------------- plan

int Plan::Build(FileSys& sys, int dirfd, const QByteArray& name, const CopyProgress& progress) {
    entries.clear();
    bytes = 0;
    Entry top;
    top.name = name;
    if (int e = StatAt(sys, dirfd, name.constData(), &top.facts)) return e;
    bytes = top.facts.size;
    entries.push_back(std::move(top));
    if (!S_ISDIR(entries[0].facts.mode)) return 0;
    Fd fd(sys);
    if (int e = sys.OpenAt(dirfd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0, fd.Out())) return e;
    return Fill(sys, fd.Get(), 0, progress);
}

int Plan::Fill(FileSys& sys, int fd, int index, const CopyProgress& progress) {
    if (progress.IsCanceled()) return ECANCELED;
    std::vector<QByteArray> names;
    if (int e = sys.ListFolder(fd, &names)) return e;
    const int first = int(entries.size());
    for (QByteArray& n : names) {
        Entry child;
        child.name = std::move(n);
        int e = StatAt(sys, fd, child.name.constData(), &child.facts);
        if (e == ENOENT) continue;  // gone since the listing
        if (e) return e;
        bytes += child.facts.size;
        entries.push_back(std::move(child));
    }
    // The direct children are appended before any subfolder is entered, so they form one unbroken
    // range. For a top folder holding folder a (with file x) and file b, the entries are top 0, a
    // 1, b 2, x 3: top gets first 1, count 2, and a gets first 3, count 1. Access goes by index
    // because growing the vector invalidates references.
    entries[size_t(index)].first = first;
    entries[size_t(index)].count = int(entries.size()) - first;
    const int end = int(entries.size());
    for (int i = first; i < end; ++i) {
        if (!S_ISDIR(entries[size_t(i)].facts.mode)) continue;
        Fd child(sys);
        const QByteArray childName = entries[size_t(i)].name;
        if (int e = sys.OpenAt(fd, childName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0, child.Out()))
            return e;
        if (int e = Fill(sys, child.Get(), i, progress)) return e;
    }
    return 0;
}

// ---------------------------------------------------------------- rename and removal

int RenameNoReplaceAt(FileSys& sys, int fromDir, const char* from, int toDir, const char* to) {
    int e = sys.RenameAt(fromDir, from, toDir, to, RENAME_NOREPLACE);
    if (e != EINVAL && e != ENOSYS && e != ENOTSUP) return e;
    Facts facts;
    if (int s = StatAt(sys, fromDir, from, &facts)) return s;
    if (!S_ISDIR(facts.mode)) {
        // A hard link fails with EEXIST on a taken name, so it stands in for the missing
        // no-replace flag; folders cannot be hard linked.
        int l = sys.HardLinkAt(fromDir, from, toDir, to);
        if (l == 0) {
            int u = sys.UnlinkAt(fromDir, from, 0);
            // The old name could not be removed, so the new one is taken back and the item is not
            // left under two names.
            if (u) sys.UnlinkAt(toDir, to, 0);
            return u;
        }
        if (l == EEXIST) return EEXIST;
    }
    if (StatAt(sys, toDir, to, &facts) == 0) return EEXIST;
    return sys.RenameAt(fromDir, from, toDir, to, 0);
}

int RemoveTreeAt(FileSys& sys, int dirfd, const char* name) {
    Facts facts;
    if (int e = StatAt(sys, dirfd, name, &facts)) return e == ENOENT ? 0 : e;
    if (!S_ISDIR(facts.mode)) {
        int e = sys.UnlinkAt(dirfd, name, 0);
        return e == ENOENT ? 0 : e;
    }
    int first = 0;
    {
        Fd fd(sys);
        if (int e = sys.OpenAt(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0, fd.Out())) return e;
        // A copied folder may already be read-only, which would stop the deletion of its entries.
        sys.ChangeMode(fd.Get(), 0700);
        std::vector<QByteArray> names;
        first = sys.ListFolder(fd.Get(), &names);
        for (const QByteArray& n : names) {
            int e = RemoveTreeAt(sys, fd.Get(), n.constData());
            if (e && !first) first = e;
        }
    }
    int e = sys.UnlinkAt(dirfd, name, AT_REMOVEDIR);
    if (e == ENOENT) e = 0;
    // The earliest failure is the cause; the folder's own removal would merely report that it is
    // not empty.
    return first ? first : e;
}

int RemoveCopiedAt(FileSys& sys, int dirfd, const Plan& plan, int index) {
    const Plan::Entry& entry = plan.entries[size_t(index)];
    const char* name = entry.name.constData();
    Facts now;
    if (int e = StatAt(sys, dirfd, name, &now)) return e == ENOENT ? 0 : e;
    // Edited, replaced or never copied whole: it is not what the target holds.
    if (!entry.copied || !SameUnchanged(entry.facts, now)) return ENOTEMPTY;
    if (!S_ISDIR(now.mode)) {
        int e = sys.UnlinkAt(dirfd, name, 0);
        return e == ENOENT ? 0 : e;
    }
    int first = 0;
    {
        Fd fd(sys);
        if (int e = sys.OpenAt(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0, fd.Out()))
            return e == ENOENT ? 0 : e;
        // The folder opened is the one looked at, not one put in its place since.
        Facts opened;
        if (int e = StatAt(sys, fd.Get(), "", &opened)) return e;
        if (!SameUnchanged(entry.facts, opened)) return ENOTEMPTY;
        for (int i = entry.first; i < entry.first + entry.count; ++i) {
            // One entry that must stay does not stop the others from being deleted.
            int e = RemoveCopiedAt(sys, fd.Get(), plan, i);
            if (e && !first) first = e;
        }
    }
    // Whatever was added to it since its listing keeps it.
    int e = sys.UnlinkAt(dirfd, name, AT_REMOVEDIR);
    if (e == ENOENT) e = 0;
    // Systems may report a folder that still has entries with either code; callers see just one.
    if (e == EEXIST) e = ENOTEMPTY;
    return first ? first : e;
}

} // namespace kavio::copyengine
