/*
 * Wraps system calls so that failure comes back as the return value and callers need not look at
 * errno. Plain calls pass through Retry; closing, folder listing and attribute reading have their
 * own error handling, because a repeat or a second query works differently there. The methods
 * share no state, and a descriptor from OpenAt belongs to the caller until it is passed to Close.
 */
#include "runtime/files/FileSys.h"

#include "runtime/files/NewFileBeside.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace kavio {

namespace {

// 0, or errno for a call that answered -1; EINTR repeats the call.
template <class Call>
int Retry(Call call) {
    for (;;) {
        if (call() >= 0) return 0;
        // Falls back to EIO if errno is 0, so a failed call can't be taken for success.
        if (errno != EINTR) return errno ? errno : EIO;
    }
}

} // namespace

FileSys& FileSys::Real() {
    static FileSys real;
    return real;
}

int FileSys::OpenAt(int dirfd, const char* name, int flags, mode_t mode, int* fd) {
    *fd = -1;
    // The lambda stores the descriptor and also answers it, so Retry sees the sign and *fd stays
    // -1 on failure.
    return Retry([&] { return *fd = openat(dirfd, name, flags | O_CLOEXEC, mode); });
}

int FileSys::Close(int fd) {
    // Linux frees the descriptor even when close reports EINTR: never repeat.
    return close(fd) == 0 || errno == EINTR ? 0 : errno;
}

int FileSys::StatAt(int dirfd, const char* name, int flags, struct statx* out) {
    return Retry([&] { return statx(dirfd, name, flags | AT_NO_AUTOMOUNT, STATX_BASIC_STATS, out); });
}

int FileSys::ListFolder(int dirfd, std::vector<QByteArray>* names) {
    names->clear();
    // A folder stream of its own, so the caller's descriptor is untouched.
    int own = openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) return errno;
    DIR* dir = fdopendir(own);
    // From here a successful fdopendir owns the descriptor and closedir closes it; only the
    // failure branch closes it by hand.
    if (!dir) {
        int e = errno;
        close(own);
        return e;
    }
    // readdir answers null both at the end and on an error, and only errno tells them apart. It is
    // cleared before each call, since work in the loop body may have set it.
    errno = 0;
    while (struct dirent* ent = readdir(dir)) {
        if (strcmp(ent->d_name, ".") != 0 && strcmp(ent->d_name, "..") != 0) names->emplace_back(ent->d_name);
        errno = 0;
    }
    // Saved before closedir can overwrite it. On an error the names read so far stay in the list.
    int e = errno;
    closedir(dir);
    return e;
}

int FileSys::MakeFolderAt(int dirfd, const char* name, mode_t mode) {
    return Retry([&] { return mkdirat(dirfd, name, mode); });
}

int FileSys::MakeLinkAt(const QByteArray& target, int dirfd, const char* name) {
    return Retry([&] { return symlinkat(target.constData(), dirfd, name); });
}

int FileSys::ReadLinkAt(int dirfd, const char* name, QByteArray* target) {
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    ssize_t n = -1;
    int e = Retry([&] { return n = readlinkat(dirfd, name, buffer.data(), size_t(buffer.size())); });
    if (e) return e;
    // readlinkat cuts a long target without reporting it, so a full buffer may be incomplete. With
    // 4096 bytes, a target of 4095 is accepted and one of 4096 refused.
    if (n >= buffer.size()) return ENAMETOOLONG;
    buffer.truncate(int(n));
    *target = buffer;
    return 0;
}

int FileSys::RenameAt(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    return Retry([&] { return renameat2(fromDir, from, toDir, to, flags); });
}

int FileSys::HardLinkAt(int fromDir, const char* from, int toDir, const char* to) {
    // With flags 0 a symbolic link at the old name is itself linked, not its target.
    return Retry([&] { return linkat(fromDir, from, toDir, to, 0); });
}

int FileSys::LinkOpenFile(int fd, int toDir, const char* to) { return files::LinkUnnamedAt(fd, toDir, to); }

int FileSys::UnlinkAt(int dirfd, const char* name, int flags) {
    return Retry([&] { return unlinkat(dirfd, name, flags); });
}

int FileSys::CloneFile(int out, int in) {
    return Retry([&] { return ioctl(out, FICLONE, in); });
}

int FileSys::CopyRange(int in, int out, size_t length, size_t* copied) {
    ssize_t n = -1;
    // Null offsets make the kernel use and advance both files' own positions, so repeated calls
    // continue where the last one stopped.
    int e = Retry([&] { return n = copy_file_range(in, nullptr, out, nullptr, length, 0); });
    *copied = e ? 0 : size_t(n);
    return e;
}

int FileSys::ClearNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return errno;
    return fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? 0 : errno;
}

// posix_fadvise returns the error number itself and leaves errno alone, so its result must not go
// through Retry.
int FileSys::AdviseSequential(int fd) { return posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL); }

int FileSys::Read(int fd, void* buffer, size_t length, size_t* got) {
    ssize_t n = -1;
    int e = Retry([&] { return n = read(fd, buffer, length); });
    *got = e ? 0 : size_t(n);
    return e;
}

int FileSys::Write(int fd, const void* buffer, size_t length, size_t* written) {
    ssize_t n = -1;
    // A write may take fewer bytes than asked and still succeed; the caller must go on from
    // *written.
    int e = Retry([&] { return n = write(fd, buffer, length); });
    *written = e ? 0 : size_t(n);
    return e;
}

int FileSys::ChangeMode(int fd, mode_t mode) {
    return Retry([&] { return fchmod(fd, mode); });
}

int FileSys::SetTimes(int fd, const struct timespec times[2]) {
    return Retry([&] { return futimens(fd, times); });
}

int FileSys::SetTimesAt(int dirfd, const char* name, const struct timespec times[2], int flags) {
    return Retry([&] { return utimensat(dirfd, name, times, flags); });
}

int FileSys::ListAttributes(int fd, QByteArray* names) {
    names->clear();
    for (;;) {
        ssize_t size = flistxattr(fd, nullptr, 0);
        // A file system without extended attributes counts as an empty list, not as a failure.
        if (size < 0) return errno == ENOTSUP ? 0 : errno;
        if (size == 0) return 0;
        names->resize(size);
        ssize_t n = flistxattr(fd, names->data(), size_t(size));
        if (n >= 0) {
            names->truncate(int(n));
            return 0;
        }
        if (errno != ERANGE) return errno;  // ERANGE: it grew meanwhile, ask again
    }
}

int FileSys::GetAttribute(int fd, const char* name, QByteArray* value) {
    value->clear();
    for (;;) {
        ssize_t size = fgetxattr(fd, name, nullptr, 0);
        if (size < 0) return errno;
        value->resize(size);
        // An empty value skips the second call, because a size of 0 would only ask for the length
        // again.
        ssize_t n = size == 0 ? 0 : fgetxattr(fd, name, value->data(), size_t(size));
        if (n >= 0) {
            value->truncate(int(n));
            return 0;
        }
        // ERANGE means the value grew between the two calls, so the size is asked for again.
        if (errno != ERANGE) return errno;
    }
}

int FileSys::SetAttribute(int fd, const char* name, const QByteArray& value) {
    // Flags 0 creates the attribute or replaces an existing one.
    return Retry([&] { return fsetxattr(fd, name, value.constData(), size_t(value.size()), 0); });
}

int FileSys::SyncFileSystem(int fd) {
    return Retry([&] { return syncfs(fd); });
}

} // namespace kavio
