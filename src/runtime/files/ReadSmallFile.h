// ReadSmallFile: the whole of a small file, read to its end (a file under
// /proc, which tells no size, too), never through a link at its name.
//
// Threads: any thread.
#pragma once

#include <QtCore/QByteArray>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kavio::files {

// True with the file's bytes in *out; false when it cannot be opened or
// read, or holds more than `limit` bytes.
inline bool ReadSmallFile(const char* path, QByteArray* out, qsizetype limit) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    out->clear();
    char buffer[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        out->append(buffer, n);
        if (out->size() > limit) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    return ok;
}

} // namespace kavio::files
