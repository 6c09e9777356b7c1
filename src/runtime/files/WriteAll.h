// WriteAll: every byte into an open file, whatever share each write(2)
// takes; a write broken by a signal is made again.
//
// Threads: any thread.
#pragma once

#include <QtCore/QtGlobal>
#include <cerrno>
#include <unistd.h>

namespace kavio::files {

// 0 once all `length` bytes are written, else the errno value of the write
// that failed (EIO for one that wrote nothing).
inline int WriteAll(int fd, const char* data, qsizetype length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, size_t(length));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        data += n;
        length -= n;
    }
    return 0;
}

} // namespace kavio::files
