// BytesFile: a file of the imaging code opened for reading by the bytes of
// its path (a name that is no UTF-8 included), as a QIODevice for Qt's image
// readers; closed with the object. Only a regular file is opened: a named
// pipe, a device or a socket is refused without waiting on it
// (RegularFile.h). Any thread; one object per thread.
#pragma once

#include "platform/files/FdFile.h"
#include "platform/files/RegularFile.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cerrno>
#include <cstring>

namespace kavio::imaging {

class BytesFile {
public:
    explicit BytesFile(const QByteArray& pathBytes) {
        PathKind kind = PathKind::Missing;
        const int fd = OpenRegularForReading(pathBytes, &kind);
        if (fd < 0) {
            const QString special = SpecialKindReason(kind);
            error_ = !special.isEmpty() ? special : QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        if (!file_.OpenFd(fd, QIODevice::ReadOnly)) error_ = file_.errorString();
    }
    // The open file; nullptr when it could not be opened (Error says why).
    QFile* Device() { return file_.isOpen() ? &file_ : nullptr; }
    QString Error() const { return error_; }

private:
    FdFile file_;
    QString error_;
};

} // namespace kavio::imaging
