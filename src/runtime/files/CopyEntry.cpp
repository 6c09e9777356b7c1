// Copier: one planned entry, data and metadata.
#include "runtime/files/CopyProgress.h"
#include "runtime/files/CopyTree.h"
#include "runtime/files/FileFacts.h"
#include "runtime/files/FileSys.h"
#include "runtime/files/NewFileBeside.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace kavio::copyengine {

namespace {

// copy_file_range moves this much between two looks at progress and cancel:
// some 5 ms at the speeds seen here, few enough calls not to cost.
constexpr size_t kChunk = size_t(8) << 20;

// A data path the pair of file systems does not offer (as opposed to a
// failure of the copy itself, such as a full disk).
bool Unsupported(int e) {
    return e == EOPNOTSUPP || e == ENOTSUP || e == ENOTTY || e == EXDEV || e == EINVAL || e == ENOSYS ||
           e == EBADF;
}

} // namespace

Copier::Copier(FileSys& sys, CopyProgress& progress, std::vector<char>& buffer)
    : sys_(sys), progress_(progress), buffer_(buffer) {}

void Copier::Note(const FolderItem& item, const QString& what, int err) {
    progress_.Note(what + QStringLiteral(" refused by the target (") + QString::fromLocal8Bit(strerror(err)) +
                   QStringLiteral(")@") + item.NativePath());
}

int Copier::CopyEntry(Plan& plan, int index, int srcDir, const QByteArray& srcName, int dstDir,
                      const QByteArray& dstName, const FolderItem& source, const FolderItem& shownTarget) {
    if (progress_.IsCanceled()) return ECANCELED;
    Plan::Entry& entry = plan.entries[size_t(index)];
    progress_.BeginItem(source);
    int e;
    if (S_ISDIR(entry.facts.mode)) return CopyFolder(plan, index, srcDir, srcName, dstDir, dstName, source, shownTarget);
    if (S_ISLNK(entry.facts.mode))
        e = CopyLink(entry, srcDir, srcName, dstDir, dstName, shownTarget);
    else if (S_ISREG(entry.facts.mode))
        e = CopyFile(entry, srcDir, srcName, dstDir, dstName, shownTarget);
    else
        e = ENOTSUP;
    if (!e) progress_.AddItemsDone(1);
    return e;
}

int Copier::CopyFolder(Plan& plan, int index, int srcDir, const QByteArray& srcName, int dstDir,
                       const QByteArray& dstName, const FolderItem& source, const FolderItem& shownTarget) {
    // Private while it is filled, so that a read-only folder can be copied.
    if (int e = sys_.MakeFolderAt(dstDir, dstName.constData(), 0700)) return e;
    Fd in(sys_), out(sys_);
    if (int e = sys_.OpenAt(srcDir, srcName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0, in.Out())) return e;
    if (int e = sys_.OpenAt(dstDir, dstName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0, out.Out())) return e;
    // The plan's entries do not change in number: references into it hold.
    Plan::Entry& entry = plan.entries[size_t(index)];
    Facts opened;
    if (int e = StatAt(sys_, in.Get(), "", &opened)) return e;
    // Another folder put in the listed one's place: its entries are not the plan's.
    if (opened.device != entry.facts.device || opened.inode != entry.facts.inode) return ENOENT;
    for (int i = entry.first; i < entry.first + entry.count; ++i) {
        const QByteArray& name = plan.entries[size_t(i)].name;
        int e = CopyEntry(plan, i, in.Get(), name, out.Get(), name, source.ChildBytes(name),
                          shownTarget.ChildBytes(name));
        if (e) return e;
    }
    // Filled: now its own attributes, mode and times, which the new items
    // would otherwise have changed.
    CopyMetadata(in.Get(), out.Get(), entry.facts, shownTarget);
    entry.copied = true;
    progress_.AddItemsDone(1);
    return 0;
}

int Copier::CopyLink(Plan::Entry& entry, int srcDir, const QByteArray& srcName, int dstDir,
                     const QByteArray& dstName, const FolderItem& shownTarget) {
    QByteArray target;
    if (int e = sys_.ReadLinkAt(srcDir, srcName.constData(), &target)) return e;
    if (int e = sys_.MakeLinkAt(target, dstDir, dstName.constData())) return e;
    const struct timespec times[2] = {entry.facts.atime, entry.facts.mtime};
    if (int e = sys_.SetTimesAt(dstDir, dstName.constData(), times, AT_SYMLINK_NOFOLLOW))
        Note(shownTarget, QStringLiteral("Times of a link"), e);
    // A link is never changed in place, only replaced: the listed facts still
    // name the link that was read, unless another took its place meanwhile.
    Facts after;
    entry.copied = StatAt(sys_, srcDir, srcName.constData(), &after) == 0 && SameUnchanged(entry.facts, after);
    return 0;
}

int Copier::CopyFile(Plan::Entry& entry, int srcDir, const QByteArray& srcName, int dstDir,
                     const QByteArray& dstName, const FolderItem& shownTarget) {
    return CopyFileAs(entry, srcDir, srcName, dstDir, dstName, shownTarget, nullptr, nullptr);
}

int Copier::CopyFileUnnamed(Plan& plan, int srcDir, const QByteArray& srcName, int dstDir, const QByteArray& dstName,
                            const FolderItem& source, const FolderItem& shownTarget, Facts* made, bool* refused) {
    *refused = false;
    if (progress_.IsCanceled()) return ECANCELED;
    progress_.BeginItem(source);
    const int e = CopyFileAs(plan.entries[0], srcDir, srcName, dstDir, dstName, shownTarget, made, refused);
    if (!e) progress_.AddItemsDone(1);
    return e;
}

int Copier::CopyFileAs(Plan::Entry& entry, int srcDir, const QByteArray& srcName, int dstDir,
                       const QByteArray& dstName, const FolderItem& shownTarget, Facts* made, bool* refused) {
    Fd in(sys_), out(sys_);
    // O_NONBLOCK: should a pipe have taken the file's place, opening it must not hang.
    if (int e = sys_.OpenAt(srcDir, srcName.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0, in.Out())) return e;
    Facts facts;
    if (int e = StatAt(sys_, in.Get(), "", &facts)) return e;
    if (!S_ISREG(facts.mode)) return ENOTSUP;
    if (int e = sys_.ClearNonBlocking(in.Get())) return e;
    // Readable by us alone until it is complete. Without a name (made): it
    // takes dstName only once complete, and a killed run leaves nothing.
    if (made) {
        int e = files::MayMakeUnnamed() ? sys_.OpenAt(dstDir, ".", O_WRONLY | O_TMPFILE, 0600, out.Out()) : EOPNOTSUPP;
        if (e) {
            *refused = files::UnnamedRefused(e);
            return e;
        }
    } else if (int e = sys_.OpenAt(dstDir, dstName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600,
                                   out.Out())) {
        return e;
    }
    if (int e = CopyData(in.Get(), out.Get(), facts)) return e;
    CopyMetadata(in.Get(), out.Get(), facts, shownTarget);
    if (made) {
        if (int e = StatAt(sys_, out.Get(), "", made)) return e;
        // Never replacing: a name taken meanwhile gives EEXIST.
        if (int e = sys_.LinkOpenFile(out.Get(), dstDir, dstName.constData())) return e;
    }
    // Some file systems report a failed write only here.
    if (int e = out.Close()) {
        if (made) sys_.UnlinkAt(dstDir, dstName.constData(), 0);
        return e;
    }
    // What a move may delete later: this file as it was read, and only when
    // nobody wrote to it while it was read.
    Facts after;
    entry.facts = facts;
    entry.copied = StatAt(sys_, in.Get(), "", &after) == 0 && SameUnchanged(facts, after);
    return 0;
}

int Copier::CopyData(int in, int out, const Facts& facts) {
    if (facts.device != pairSource_ || targetDevice_ != pairTarget_) {
        pairSource_ = facts.device;
        pairTarget_ = targetDevice_;
        cloneRefused_ = rangeRefused_ = false;
    }
    if (facts.size > 0 && !cloneRefused_) {
        int e = sys_.CloneFile(out, in);
        if (!e) {
            progress_.AddBytes(facts.size);
            return 0;
        }
        // Whatever stopped the clone, nothing was written: go on by copying.
        if (Unsupported(e)) cloneRefused_ = true;
    }
    // Read-ahead for the big ones; a small file is read in one go anyway.
    if (facts.size >= int64_t(kChunk)) sys_.AdviseSequential(in);
    int64_t copied = 0;
    while (!rangeRefused_) {
        if (progress_.IsCanceled()) return ECANCELED;
        size_t n = 0;
        int e = sys_.CopyRange(in, out, kChunk, &n);
        if (e && !Unsupported(e)) return e;
        // Refused, or nothing where the size promised bytes (file systems
        // that make their contents up on reading): read and write instead,
        // from where the offsets stand.
        if (e || (n == 0 && copied == 0 && facts.size > 0)) {
            rangeRefused_ = e != 0;
            return CopyByReadWrite(in, out);
        }
        if (n == 0) return 0;
        copied += int64_t(n);
        progress_.AddBytes(int64_t(n));
    }
    return CopyByReadWrite(in, out);
}

int Copier::CopyByReadWrite(int in, int out) {
    if (buffer_.empty()) buffer_.resize(size_t(1) << 20);
    for (;;) {
        if (progress_.IsCanceled()) return ECANCELED;
        size_t got = 0;
        if (int e = sys_.Read(in, buffer_.data(), buffer_.size(), &got)) return e;
        if (got == 0) return 0;
        for (size_t done = 0; done < got;) {
            size_t written = 0;
            if (int e = sys_.Write(out, buffer_.data() + done, got - done, &written)) return e;
            if (written == 0) return EIO;
            done += written;
        }
        progress_.AddBytes(int64_t(got));
    }
}

void Copier::CopyMetadata(int in, int out, const Facts& facts, const FolderItem& shownTarget) {
    // Only the user's own attributes: tags, comments, MIME types. The
    // system's (security labels, access lists) belong to the target.
    FileFacts::CopyUserAttributes(sys_, in, out, [&](const QByteArray& name, int e) {
        Note(shownTarget,
             name.isEmpty() ? QStringLiteral("Reading the attributes")
                            : QStringLiteral("Attribute ") + QString::fromUtf8(name),
             e);
    });
    if (int e = sys_.ChangeMode(out, FileFacts::KeptMode(facts.mode))) Note(shownTarget, QStringLiteral("Permissions"), e);
    const struct timespec times[2] = {facts.atime, facts.mtime};
    if (int e = sys_.SetTimes(out, times)) Note(shownTarget, QStringLiteral("Times"), e);
}

} // namespace kavio::copyengine
