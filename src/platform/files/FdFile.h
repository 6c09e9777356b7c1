#pragma once

#include <QFile>

namespace kavio {

// A QFile over a descriptor we opened ourselves (by a path's own bytes, with
// O_CLOEXEC, O_NOFOLLOW and the like). The descriptor is closed here, by our
// own call, once the QFile is done with it: a close made inside Qt is unseen
// by the thread checker, which then takes the number's next owner on another
// thread for a race.
class FdFile : public QFile {
public:
    FdFile() = default;
    FdFile(const FdFile&) = delete;
    FdFile& operator=(const FdFile&) = delete;
    ~FdFile() override;

    // Takes the descriptor in every case: on failure it is closed at once.
    bool OpenFd(int fd, OpenMode mode);

    // Closes the file and its descriptor; false if flushing what was written
    // or closing the descriptor failed.
    bool CloseFd();

private:
    int fd_ = -1;
};

} // namespace kavio
