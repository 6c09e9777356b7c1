/*
 * Small disk helpers for the folder-model tests; those that touch the disk answer false on
 * failure, so a test can assert each step.
 */
#include "FolderTestUtil.h"

#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

namespace kavio::test {

bool MakeFolder(const FolderItem& folder) { return QDir().mkpath(folder.NativePath()); }

bool WriteFile(const FolderItem& file, const QByteArray& content) { return WriteAll(file.NativePath(), content); }

bool SetModified(const FolderItem& item, qint64 secondsSinceEpoch) {
    struct timespec times[2];
    times[0].tv_sec = secondsSinceEpoch;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    // The array holds access time first, modification time second. A symbolic link is stamped
    // itself, not its target.
    return utimensat(AT_FDCWD, item.PathBytes().constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

QStringList Names(const QList<FolderItem>& items) {
    QStringList out;
    for (const FolderItem& i : items) out << i.Name();
    return out;
}

} // namespace kavio::test
