/*
 * Pairs a QFile with a raw descriptor, opened with DontCloseHandle so that the descriptor outlives
 * close().
 */
#include "platform/files/FdFile.h"

#include <unistd.h>

namespace kavio {

FdFile::~FdFile() {
    CloseFd();
}

bool FdFile::OpenFd(int fd, OpenMode mode) {
    CloseFd();
    if (fd < 0) return false;
    if (!open(fd, mode, QFileDevice::DontCloseHandle)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool FdFile::CloseFd() {
    bool ok = true;
    if (isOpen()) {
        // QFile::close() returns nothing, so this flush is what reports a failed write.
        if (openMode() & QIODevice::WriteOnly) ok = flush();
        close();
    }
    if (fd_ >= 0) {
        if (::close(fd_) != 0) ok = false;
        fd_ = -1;
    }
    return ok;
}

} // namespace kavio
