/*
 * Replaces a file's contents by writing a complete new file and swapping it in. The three write
 * functions are layers: the outermost adds the failure note for the settings round, the middle one
 * follows links, and the innermost opens, fills and swaps the file. They pass failures along as
 * errno values, with 0 for success.
 */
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

namespace kavio::SafeSave {

namespace {

// The byte limit of the simulated full disk; a negative value means no limit. It is shared by the
// whole process, so a fault set on one thread also cuts writes on the others.
std::atomic<int64_t> g_failAfterBytes{-1};

const QString kSafeSaveSender = QStringLiteral("SafeSave");

} // namespace

bool WriteFileBytesUnnoted(const QByteArray& target, const QByteArray& bytes, QString* error, int* errnoValue) {
    auto fail = [&](int e) {
        if (errnoValue) *errnoValue = e;
        if (error) *error = QString::fromLocal8Bit(std::strerror(e));
        return false;
    };
    if (errnoValue) *errnoValue = 0;
    if (target.isEmpty()) {
        if (error) *error = QStringLiteral("no file");
        if (errnoValue) *errnoValue = EINVAL;
        return false;
    }
    // A new file of ours beside the target; it takes the target's name only
    // once every byte is written and on the disk.
    files::NewFile file;
    // Each step answers 0 or an errno value, and the first failure ends the write before Replace,
    // so the target keeps its old contents.
    if (const int e = file.OpenBeside(target, ".kavio-save-")) return fail(e);
    // The permission bits (and user attributes) of the file it replaces.
    FileFacts::Keep(target, file.Fd(), FileFacts::What::ModeAndAttributes, kSafeSaveSender);
    if (const int e = WriteAll(file.Fd(), bytes)) return fail(e);
    if (const int e = file.Replace()) return fail(e);
    return true;
}

bool WriteFileUnnoted(const QString& path, const QByteArray& bytes, QString* error, int* errnoValue) {
    if (path.isEmpty()) {
        if (errnoValue) *errnoValue = EINVAL;
        if (error) *error = QStringLiteral("no file");
        return false;
    }
    return WriteFileBytesUnnoted(QFile::encodeName(files::WriteTarget(path)), bytes, error, errnoValue);
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error, int* errnoValue) {
    QString why;
    int e = 0;
    if (WriteFileUnnoted(path, bytes, &why, &e)) {
        if (errnoValue) *errnoValue = 0;
        return true;
    }
    // An empty path is reported to the caller only: there is no file the user could be told about.
    if (!path.isEmpty()) SettingsSaveRound::NoteFailure(path, e, why);
    if (error) *error = why;
    if (errnoValue) *errnoValue = e;
    return false;
}

QString KeepAside(const QString& path) {
    const QFileInfo info(path);
    // exists() follows links and is false for a link whose goal is gone, hence the separate link
    // test here and for the target below.
    if (!info.exists() && !info.isSymLink()) return QString();
    const QString base = info.fileName() + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QDir dir = info.dir();
    // A second file put aside within the same second gets "-2", and so on up to "-999"; after that
    // the answer is empty.
    for (int n = 1; n < 1000; ++n) {
        const QString target = dir.filePath(n == 1 ? base : base + QStringLiteral("-%1").arg(n));
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) continue;
        // QFile::rename never replaces an existing file.
        if (QFile::rename(path, target)) return target;
        // With the file still there, the name may have been taken since the check, so the next
        // number is tried; with it gone, nothing is left to move.
        if (!QFileInfo::exists(path)) return QString();
    }
    return QString();
}

int WriteAll(int fd, const QByteArray& bytes) {
    const int64_t limit = g_failAfterBytes.load();
    // With a limit of 10, 25 bytes are cut to 10 and answered with ENOSPC; a limit of 25 or more
    // lets them all through.
    const bool cut = limit >= 0 && limit < bytes.size();
    const int e = files::WriteAll(fd, bytes.constData(), cut ? qsizetype(limit) : bytes.size());
    return e != 0 ? e : cut ? ENOSPC : 0;
}

// Exchanging hands back the limit in force before, so nested faults work as long as they end in
// reverse order.
ScopedWriteFault::ScopedWriteFault(int64_t bytes) : previous_(g_failAfterBytes.exchange(bytes)) {}
ScopedWriteFault::~ScopedWriteFault() { g_failAfterBytes.store(previous_); }

} // namespace kavio::SafeSave
