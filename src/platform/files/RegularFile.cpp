/*
 * Opens a path for reading only when it leads to a regular file, and otherwise reports the kind
 * found and an errno. The kind is checked twice, by stat before the open and by fstat on the
 * descriptor, because the item can be swapped in between. The stream and the holder for libraries
 * both build on the one descriptor function, so they refuse the same items.
 */
#include "platform/files/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavio {

PathKind KindOfMode(uint32_t mode) {
    if (S_ISREG(mode)) return PathKind::Regular;
    if (S_ISDIR(mode)) return PathKind::Folder;
    if (S_ISFIFO(mode)) return PathKind::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return PathKind::Device;
    if (S_ISSOCK(mode)) return PathKind::Socket;
    return PathKind::Other;
}

namespace {

int RefuseKind(PathKind kind) {
    errno = kind == PathKind::Folder ? EISDIR : kind == PathKind::Missing ? ENOENT : EINVAL;
    return -1;
}

} // namespace

PathKind KindOfPath(const QByteArray& pathBytes) {
    struct stat st {};
    if (pathBytes.isEmpty() || ::stat(pathBytes.constData(), &st) != 0) return PathKind::Missing;
    return KindOfMode(st.st_mode);
}

QString SpecialKindReason(PathKind kind) {
    switch (kind) {
    case PathKind::Fifo: return QStringLiteral("not a regular file (a named pipe)");
    case PathKind::Device: return QStringLiteral("not a regular file (a device)");
    case PathKind::Socket: return QStringLiteral("not a regular file (a socket)");
    case PathKind::Other: return QStringLiteral("not a regular file");
    default: return {};
    }
}

int OpenRegularForReading(const QByteArray& pathBytes, PathKind* kind) {
    PathKind found = KindOfPath(pathBytes);
    if (kind) *kind = found;
    if (found != PathKind::Regular) return RefuseKind(found);
    // Non-blocking: should the item have become a pipe since the stat, the
    // open returns at once and the check below refuses it.
    const int fd = ::open(pathBytes.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // ENOENT here means the item vanished after the stat; on another failure, such as EACCES,
        // the kind found by stat stands.
        if (kind) *kind = errno == ENOENT ? PathKind::Missing : found;
        return -1;
    }
    struct stat st {};
    found = ::fstat(fd, &st) == 0 ? KindOfMode(st.st_mode) : PathKind::Other;
    if (kind) *kind = found;
    // O_NONBLOCK served the open alone and is cleared so that later reads wait for data. A wrong
    // kind also gives -1, so it shares the exit below with a failed fcntl.
    const int flags = found == PathKind::Regular ? ::fcntl(fd, F_GETFL) : -1;
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        // The errno to report is settled before close, which may overwrite it.
        const int saved = found == PathKind::Regular ? errno : EINVAL;
        ::close(fd);
        errno = found == PathKind::Folder ? EISDIR : saved;
        return -1;
    }
    return fd;
}

std::FILE* OpenRegularStream(const QByteArray& pathBytes) {
    const int fd = OpenRegularForReading(pathBytes);
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, "rb");
    if (!stream) {
        // A failed fdopen leaves the descriptor open, so it is closed here; on success the stream
        // owns it and fclose closes it.
        const int saved = errno;
        ::close(fd);
        errno = saved;
    }
    return stream;
}

RegularFileForLibrary::RegularFileForLibrary(const QByteArray& pathBytes) {
    fd_ = OpenRegularForReading(pathBytes, &kind_);
    if (fd_ < 0) return;
    static const bool procThere = ::access("/proc/self/fd", X_OK) == 0;
    // Descriptor 7 gives "/proc/self/fd/7", a name that holds only while this object keeps the
    // descriptor open.
    path_ = procThere ? QByteArray("/proc/self/fd/") + QByteArray::number(fd_) : pathBytes;
}

RegularFileForLibrary::~RegularFileForLibrary() {
    if (fd_ >= 0) ::close(fd_);
}

} // namespace kavio
