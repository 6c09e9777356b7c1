#include "core/prefs/SafeSave.h"

#include "core/prefs/SettingsSaveRound.h"
#include "runtime/files/FileFacts.h"
#include "runtime/files/NewFileBeside.h"
#include "runtime/files/WriteAll.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kavio::SafeSave {

namespace {

std::atomic<int64_t> g_failAfterBytes{-1};

const QString kSafeSaveSender = QStringLiteral("SafeSave");

} // namespace

bool WriteFileUnnoted(const QString& path, const QByteArray& bytes, QString* error, int* errnoValue) {
    auto fail = [&](int e, const QString& why) {
        if (errnoValue) *errnoValue = e;
        if (error) *error = why;
        return false;
    };
    auto failErrno = [&](int e) { return fail(e, QString::fromLocal8Bit(std::strerror(e))); };
    if (errnoValue) *errnoValue = 0;
    if (path.isEmpty()) return fail(EINVAL, QStringLiteral("no file"));
    const QByteArray target = QFile::encodeName(files::WriteTarget(path));

    // A new file of ours beside the target; it takes the target's name only
    // once every byte is written and on the disk.
    QByteArray temp;
    const int fd = files::NewFileBeside(target, ".kavio-save-", "", &temp);
    if (fd < 0) return failErrno(errno == 0 ? EEXIST : errno);
    // The permission bits (and user attributes) of the file it replaces.
    FileFacts::Keep(target, fd, FileFacts::What::ModeAndAttributes, kSafeSaveSender);
    int e = WriteAll(fd, bytes);
    if (e == 0 && ::fsync(fd) != 0) e = errno;
    if (::close(fd) != 0 && e == 0) e = errno;
    if (e == 0 && ::rename(temp.constData(), target.constData()) != 0) e = errno;
    if (e != 0) {
        ::unlink(temp.constData());
        return failErrno(e);
    }
    files::SyncFolderOf(target);
    return true;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error, int* errnoValue) {
    QString why;
    int e = 0;
    if (WriteFileUnnoted(path, bytes, &why, &e)) {
        if (errnoValue) *errnoValue = 0;
        return true;
    }
    if (!path.isEmpty()) SettingsSaveRound::NoteFailure(path, e, why);
    if (error) *error = why;
    if (errnoValue) *errnoValue = e;
    return false;
}

QString KeepAside(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) return QString();
    const QString base = info.fileName() + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QDir dir = info.dir();
    for (int n = 1; n < 1000; ++n) {
        const QString target = dir.filePath(n == 1 ? base : base + QStringLiteral("-%1").arg(n));
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) continue;
        // QFile::rename never replaces an existing file.
        if (QFile::rename(path, target)) return target;
        if (!QFileInfo::exists(path)) return QString();
    }
    return QString();
}

int WriteAll(int fd, const QByteArray& bytes) {
    const int64_t limit = g_failAfterBytes.load();
    const bool cut = limit >= 0 && limit < bytes.size();
    const int e = files::WriteAll(fd, bytes.constData(), cut ? qsizetype(limit) : bytes.size());
    return e != 0 ? e : cut ? ENOSPC : 0;
}

ScopedWriteFault::ScopedWriteFault(int64_t bytes) : previous_(g_failAfterBytes.exchange(bytes)) {}
ScopedWriteFault::~ScopedWriteFault() { g_failAfterBytes.store(previous_); }

} // namespace kavio::SafeSave
