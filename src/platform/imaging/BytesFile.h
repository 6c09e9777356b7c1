// BytesFile: a file of the imaging code opened for reading by the bytes of
// its path (a name that is no UTF-8 included), as a QIODevice for Qt's image
// readers; closed with the object. Any thread; one object per thread.
#pragma once

#include "platform/files/FdFile.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace kavio::imaging {

class BytesFile {
public:
    explicit BytesFile(const QByteArray& pathBytes) {
        const int fd = pathBytes.isEmpty() ? -1 : ::open(pathBytes.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error_ = QString::fromLocal8Bit(std::strerror(pathBytes.isEmpty() ? ENOENT : errno));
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
