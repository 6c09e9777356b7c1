// PermissionTree: real folders, files and links owned by the test users
// (AsUser's kTestUid and kOtherUid) or by root, with the modes a test gives
// them, for the cases where what the system lets a user do matters: a home
// folder in a folder only root may change, a sticky shared folder, another
// user's file.
//
// Giving an item away needs root (the suite runs as root); elsewhere Ready()
// is false and Why() says so, and the test skips with that message. The
// tree's top folder is open to every user (0755), so that a test user can
// reach what lies inside. Everything goes with the object (root removes
// whatever the modes say).
//
// Header-only. One thread.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavio::test {

class PermissionTree {
public:
    PermissionTree() {
        if (::geteuid() != 0) {
            why_ = QStringLiteral("only root can give files to other users here: the permission cases need it");
            return;
        }
        if (!dir_.isValid() || ::chmod(QFile::encodeName(dir_.path()).constData(), 0755) != 0) {
            why_ = QStringLiteral("no temporary folder");
            return;
        }
        ready_ = true;
    }

    bool Ready() const { return ready_; }
    QString Why() const { return why_; }
    FolderItem Top() const { return FolderItem(dir_.path()); }
    FolderItem Item(const QString& rel) const { return FolderItem(dir_.filePath(rel)); }

    // The folder at `rel` (its parents must be there), owned and with the mode
    // given (the sticky bit included: 01777).
    FolderItem Folder(const QString& rel, mode_t mode, uid_t uid = 0, gid_t gid = 0) {
        const FolderItem item = Item(rel);
        const QByteArray path = item.PathBytes();
        if (::mkdir(path.constData(), 0700) != 0) ready_ = false;
        Give(path, mode, uid, gid);
        return item;
    }
    FolderItem File(const QString& rel, mode_t mode, uid_t uid = 0, gid_t gid = 0, const QByteArray& bytes = "x") {
        const FolderItem item = Item(rel);
        const QByteArray path = item.PathBytes();
        const int fd = ::open(path.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size()) ready_ = false;
        if (fd >= 0) ::close(fd);
        Give(path, mode, uid, gid);
        return item;
    }
    // A symbolic link at `rel` to `target`, owned by `uid`.
    FolderItem Link(const QString& rel, const QByteArray& target, uid_t uid = 0, gid_t gid = 0) {
        const FolderItem item = Item(rel);
        if (::symlink(target.constData(), item.PathBytes().constData()) != 0 ||
            ::lchown(item.PathBytes().constData(), uid, gid) != 0)
            ready_ = false;
        return item;
    }

private:
    void Give(const QByteArray& path, mode_t mode, uid_t uid, gid_t gid) {
        // chown first: it clears the set-id bits a chmod gave.
        if (::chown(path.constData(), uid, gid) != 0 || ::chmod(path.constData(), mode) != 0) ready_ = false;
    }

    QTemporaryDir dir_;
    bool ready_ = false;
    QString why_;
};

} // namespace kavio::test
