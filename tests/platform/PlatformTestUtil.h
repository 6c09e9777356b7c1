// Small helpers for the platform tests: files, flags and the question hook.
#pragma once

#include "core/errors/ErrMng.h"
#include "runtime/FolderItem.h"
#include "support/SyslogCapture.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>
#include <mutex>
#include <vector>

namespace kavio::test {

inline void WriteBytes(const FolderItem& f, const QByteArray& bytes) {
    QFile file(f.NativePath());
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

inline QByteArray ReadBytes(const FolderItem& f) {
    QFile file(f.NativePath());
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    return file.readAll();
}

// Sets or clears inode flags (FS_IMMUTABLE_FL, FS_APPEND_FL) the way chattr
// does; false where the file system or our privileges do not allow it.
bool SetInodeFlag(const FolderItem& f, int flag, bool on);

// Clears the flags it set when it goes, so temporary folders can be removed.
class FlagGuard {
public:
    ~FlagGuard();
    bool Set(const FolderItem& f, int flag);

private:
    std::vector<std::pair<FolderItem, int>> set_;
};

} // namespace kavio::test
