// FaultFileSys: the copy engine's system calls with faults on order, for the
// tests of every copy and move: a full disk after n bytes, a folder that
// refuses new items from the k-th on (as an immutable one does), renames
// across file systems, sources that cannot be deleted, data paths a file
// system lacks. It forwards everything else to the kernel and records the
// flushes and deletions in order.
//
// Header-only: a test program that uses it links kavio_runtime anyway.
// Thread-safe: counters and the call log sit behind a mutex.
#pragma once

#include "runtime/files/FileSys.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace kavio::test {

class FaultFileSys : public FileSys {
public:
    // Data: the n+1-th byte written (by copy_file_range or write) fails with
    // bytesError. -1: never.
    int64_t failAfterBytes = -1;
    int bytesError = ENOSPC;
    // Creating items (files, folders, links): the k+1-th fails with createError.
    int failCreatesAfter = -1;
    int createError = EPERM;
    // A rename between two different open folders answers EXDEV, as one
    // across file systems does (the engine's own temp-to-final rename stays
    // within one folder).
    bool renameAcross = false;
    // Deleting anything whose folder path starts with this fails with EACCES.
    QByteArray refuseDeleteUnder;
    // The data paths a file system may lack.
    bool refuseClone = false;
    bool refuseRange = false;
    int syncError = 0;

    QStringList Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    int64_t BytesWritten() const {
        std::lock_guard lock(mutex_);
        return bytes_;
    }

    static QByteArray PathOf(int dirfd) {
        char buf[4096];
        ssize_t n = readlink(("/proc/self/fd/" + QByteArray::number(dirfd)).constData(), buf, sizeof buf);
        return n > 0 ? QByteArray(buf, int(n)) : QByteArray();
    }

    int OpenAt(int dirfd, const char* name, int flags, mode_t mode, int* fd) override {
        // A file made without a name (O_TMPFILE) is a new item too.
        const bool creates = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
        if (creates && CreateRefused()) return *fd = -1, createError;
        return FileSys::OpenAt(dirfd, name, flags, mode, fd);
    }
    int MakeFolderAt(int dirfd, const char* name, mode_t mode) override {
        if (CreateRefused()) return createError;
        return FileSys::MakeFolderAt(dirfd, name, mode);
    }
    int MakeLinkAt(const QByteArray& target, int dirfd, const char* name) override {
        if (CreateRefused()) return createError;
        return FileSys::MakeLinkAt(target, dirfd, name);
    }
    int RenameAt(int fromDir, const char* from, int toDir, const char* to, unsigned flags) override {
        if (renameAcross && PathOf(fromDir) != PathOf(toDir)) return EXDEV;
        return FileSys::RenameAt(fromDir, from, toDir, to, flags);
    }
    int UnlinkAt(int dirfd, const char* name, int flags) override {
        const QByteArray folder = PathOf(dirfd);
        {
            std::lock_guard lock(mutex_);
            calls_ << QStringLiteral("unlink ") + QFile::decodeName(folder + '/' + name);
        }
        if (!refuseDeleteUnder.isEmpty() && (folder + '/').startsWith(refuseDeleteUnder + '/')) return EACCES;
        return FileSys::UnlinkAt(dirfd, name, flags);
    }
    int CloneFile(int out, int in) override {
        if (refuseClone || failAfterBytes >= 0) return EOPNOTSUPP;
        return FileSys::CloneFile(out, in);
    }
    int CopyRange(int in, int out, size_t length, size_t* copied) override {
        *copied = 0;
        if (refuseRange) return EXDEV;
        if (int e = Budget(&length)) return e;
        int e = FileSys::CopyRange(in, out, length, copied);
        Count(*copied);
        return e;
    }
    int Write(int fd, const void* buffer, size_t length, size_t* written) override {
        *written = 0;
        if (int e = Budget(&length)) return e;
        int e = FileSys::Write(fd, buffer, length, written);
        Count(*written);
        return e;
    }
    int SyncFileSystem(int fd) override {
        {
            std::lock_guard lock(mutex_);
            calls_ << QStringLiteral("syncfs ") + QFile::decodeName(PathOf(fd));
        }
        if (syncError) return syncError;
        return FileSys::SyncFileSystem(fd);
    }

private:
    bool CreateRefused() {
        std::lock_guard lock(mutex_);
        return failCreatesAfter >= 0 && creates_++ >= failCreatesAfter;
    }
    // Shortens the request to what the budget allows; the error once it is spent.
    int Budget(size_t* length) {
        std::lock_guard lock(mutex_);
        if (failAfterBytes < 0) return 0;
        const int64_t left = failAfterBytes - bytes_;
        if (left <= 0) return bytesError;
        if (int64_t(*length) > left) *length = size_t(left);
        return 0;
    }
    void Count(size_t n) {
        std::lock_guard lock(mutex_);
        bytes_ += int64_t(n);
    }

    mutable std::mutex mutex_;
    QStringList calls_;
    int64_t bytes_ = 0;
    int creates_ = 0;
};

} // namespace kavio::test
