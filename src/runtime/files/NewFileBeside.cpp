#include "runtime/files/NewFileBeside.h"

#include "runtime/files/CopyTree.h"
#include "runtime/files/FileSys.h"
#include "runtime/files/Leftovers.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavio::files {

namespace {

// How often a temporary name may be found taken before the write gives up.
constexpr int kTemporaryNameTries = 100;

std::atomic<int> g_namedNewFiles{0};

QByteArray FolderOfPath(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray FdLink(int fd) { return "/proc/self/fd/" + QByteArray::number(fd); }

} // namespace

QByteArray TemporaryName(const char* prefix, const char* suffix) {
    return prefix + Leftovers::Tag() + '-' +
           QByteArray::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFull, 36) + suffix;
}

bool MayMakeUnnamed() {
    // Checked once: /proc is there for the whole run or not at all.
    static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
    return procFds && g_namedNewFiles.load() == 0;
}

int OpenUnnamedAt(int folderFd, int flags, int mode) {
    if (!MayMakeUnnamed()) {
        errno = EOPNOTSUPP;
        return -1;
    }
    int fd;
    do {
        fd = ::openat(folderFd, ".", flags | O_TMPFILE | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool UnnamedRefused(int err) {
    // EISDIR: a kernel that knows no O_TMPFILE (it takes the folder itself).
    return err == EOPNOTSUPP || err == ENOTSUP || err == EISDIR || err == EINVAL || err == ENOSYS;
}

int LinkUnnamedAt(int fd, int folderFd, const char* name) {
    // AT_EMPTY_PATH would need a privilege; the descriptor's link in /proc
    // followed does the same for anyone.
    const QByteArray link = FdLink(fd);
    int r;
    do {
        r = ::linkat(AT_FDCWD, link.constData(), folderFd, name, AT_SYMLINK_FOLLOW);
    } while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
}

NewFile::~NewFile() {
    Discard();
    if (folderFd_ >= 0) ::close(folderFd_);
}

int NewFile::OpenIn(const QByteArray& folder, const char* prefix, const char* suffix) {
    Discard();
    if (folderFd_ >= 0) ::close(folderFd_);
    // Readable, so that the folder can be synced once the file has its name.
    folderFd_ = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0 && errno == EACCES) folderFd_ = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0) return errno;
    return Open(prefix, suffix);
}

int NewFile::OpenBeside(const QByteArray& target, const char* prefix, const char* suffix) {
    const int e = OpenIn(FolderOfPath(target), prefix, suffix);
    if (e == 0) targetName_ = target.mid(target.lastIndexOf('/') + 1);
    return e;
}

int NewFile::Open(const char* prefix, const char* suffix) {
    prefix_ = prefix;
    suffix_ = suffix;
    synced_ = false;
    targetName_.clear();
    // The folder is recorded before any name of ours may appear in it: a
    // file without a name takes a temporary one for a moment to replace a
    // file, and a caller may give it a temporary name of its own
    // (TemporaryName: a conversion's copy waiting for its name).
    Leftovers::Noting(folderFd_);
    fd_ = OpenUnnamedAt(folderFd_, O_RDWR, 0666);
    if (fd_ >= 0) return 0;
    if (!UnnamedRefused(errno)) return errno;
    for (int tries = 0; tries < kTemporaryNameTries; ++tries) {
        const QByteArray name = TemporaryName(prefix, suffix);
        fd_ = ::openat(folderFd_, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            tempName_ = name;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

QByteArray NewFile::Path() const {
    if (fd_ < 0 && tempName_.isEmpty()) return {};
    const QByteArray folder = FdLink(folderFd_);
    if (!tempName_.isEmpty()) {
        // The folder's real path: the name stays valid for others.
        char real[4096];
        const ssize_t n = ::readlink(folder.constData(), real, sizeof real - 1);
        return (n > 0 ? QByteArray(real, n) : folder) + '/' + tempName_;
    }
    return FdLink(fd_);
}

int NewFile::Sync() {
    if (fd_ < 0) return tempName_.isEmpty() ? EBADF : 0;
    if (::fsync(fd_) != 0) return errno;
    synced_ = true;
    return 0;
}

int NewFile::CloseNamed() {
    if (fd_ < 0) return 0;
    const int r = ::close(fd_);
    fd_ = -1;
    return r == 0 || errno == EINTR ? 0 : errno;
}

int NewFile::Finish(Durable durable) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    tempName_.clear();
    if (durable == Durable::Yes) SyncFolder(folderFd_);
    return 0;
}

int NewFile::Replace(Durable durable) {
    if (targetName_.isEmpty() || (fd_ < 0 && tempName_.isEmpty())) return EINVAL;
    if (durable == Durable::Yes && !synced_)
        if (const int e = Sync()) return e;
    if (!tempName_.isEmpty()) {
        if (const int e = CloseNamed()) return e;
        if (::renameat(folderFd_, tempName_.constData(), folderFd_, targetName_.constData()) != 0) return errno;
        return Finish(durable);
    }
    // No file under the name: the link alone gives it (one that appears
    // meanwhile refuses the link, and is replaced as below).
    struct stat st;
    int e = EEXIST;
    if (::fstatat(folderFd_, targetName_.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
        e = LinkUnnamedAt(fd_, folderFd_, targetName_.constData());
        if (e == 0) return Finish(durable);
        if (e != EEXIST) return e;
    }
    // A name for one rename: the only moment a killed run could leave
    // anything, and the folder is recorded (Open).
    QByteArray temp;
    for (int tries = 0; tries < kTemporaryNameTries && (e == EEXIST); ++tries) {
        temp = TemporaryName(prefix_.constData(), suffix_.constData());
        e = LinkUnnamedAt(fd_, folderFd_, temp.constData());
    }
    if (e != 0) return e;
    if (::renameat(folderFd_, temp.constData(), folderFd_, targetName_.constData()) != 0) {
        e = errno;
        ::unlinkat(folderFd_, temp.constData(), 0);
        return e;
    }
    return Finish(durable);
}

int NewFile::Place(const QByteArray& name, Durable durable) {
    if (name.isEmpty() || name.contains('/') || (fd_ < 0 && tempName_.isEmpty())) return EINVAL;
    if (durable == Durable::Yes && !synced_)
        if (const int e = Sync()) return e;
    if (!tempName_.isEmpty()) {
        if (const int e = CloseNamed()) return e;
        if (const int e = copyengine::RenameNoReplaceAt(FileSys::Real(), folderFd_, tempName_.constData(), folderFd_,
                                                         name.constData()))
            return e;
        return Finish(durable);
    }
    if (const int e = LinkUnnamedAt(fd_, folderFd_, name.constData())) return e;
    return Finish(durable);
}

void NewFile::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tempName_.isEmpty() && folderFd_ >= 0) ::unlinkat(folderFd_, tempName_.constData(), 0);
    tempName_.clear();
}

int SyncFolderOf(const QByteArray& path) {
    const int fd = ::open(FolderOfPath(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int e = SyncFolder(fd);
    ::close(fd);
    return e;
}

int SyncFolder(int folderFd) {
    if (folderFd < 0) return EBADF;
    // EINVAL: a file system that cannot sync a folder (it needs none).
    if (::fsync(folderFd) != 0 && errno != EINVAL) return errno;
    return 0;
}

QString WriteTarget(const QString& path) {
    QFileInfo info(path);
    for (int depth = 0; depth < 64 && info.isSymLink(); ++depth) info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

ScopedNamedNewFiles::ScopedNamedNewFiles() { ++g_namedNewFiles; }
ScopedNamedNewFiles::~ScopedNamedNewFiles() { --g_namedNewFiles; }

} // namespace kavio::files
