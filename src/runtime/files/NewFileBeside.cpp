#include "runtime/files/NewFileBeside.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kavio::files {

namespace {

// How often a temporary name may be found taken before the write gives up.
constexpr int kNameTries = 100;

} // namespace

int NewFileIn(const QByteArray& folder, const char* prefix, const char* suffix, QByteArray* path) {
    for (int tries = 0; tries < kNameTries; ++tries) {
        const QByteArray name = folder + '/' + prefix +
                                QByteArray::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFFFull, 36) +
                                suffix;
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (path) *path = name;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

int NewFileBeside(const QByteArray& target, const char* prefix, const char* suffix, QByteArray* path) {
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    return NewFileIn(folder, prefix, suffix, path);
}

int SyncFolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int e = SyncFolder(fd);
    ::close(fd);
    return e;
}

int SyncFolder(int folderFd) {
    // EINVAL: a file system that cannot sync a folder (it needs none).
    if (::fsync(folderFd) != 0 && errno != EINVAL) return errno;
    return 0;
}

QString WriteTarget(const QString& path) {
    QFileInfo info(path);
    for (int depth = 0; depth < 64 && info.isSymLink(); ++depth) info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

} // namespace kavio::files
