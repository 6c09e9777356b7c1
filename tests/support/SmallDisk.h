// SmallDisk: a file system of its own, a few kilobytes large (tmpfs mounted
// on a temporary folder), for tests that need a real full disk (ENOSPC) or
// a real read-only one (EROFS). Mounting needs the right to mount (root in
// the test machine's sandbox); where it is refused, Mounted() is false and
// Why() says so, and the test skips with that message. Unmounted, with
// what was written, when the object goes.
//
// Header-only. One thread.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace kavio::test {

class SmallDisk {
public:
    explicit SmallDisk(int kilobytes) {
        if (!dir_.isValid()) {
            why_ = QStringLiteral("no temporary folder");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
        if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
            why_ = QStringLiteral("this machine does not let the test mount a small file system (%1): a real full "
                                  "or read-only disk cannot be made here")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    QString Why() const { return why_; }
    QString Path() const { return dir_.path(); }
    QString FilePath(const QString& name) const { return dir_.filePath(name); }

    // Fills what is left with a file of its own, a block at a time, until
    // the disk refuses more (ENOSPC).
    void FillUp() const {
        QFile filler(dir_.filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly)) return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    // Makes the disk read-only (EROFS for every write from now on).
    bool MakeReadOnly() const {
        return ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                       nullptr) == 0;
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString why_;
};

} // namespace kavio::test
