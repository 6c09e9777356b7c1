#include "core/prefs/SafeSave.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <algorithm>
#include <atomic>

namespace kavio::SafeSave {

namespace {
std::atomic<int64_t> g_failAfterBytes{-1};
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (path.isEmpty()) return fail(QStringLiteral("no file"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());

    const int64_t failAfter = g_failAfterBytes.load();
    if (failAfter >= 0) {
        // A disk that fills up part-way through the write.
        file.write(bytes.constData(), std::min<int64_t>(failAfter, bytes.size()));
        file.cancelWriting();
        file.commit();
        return fail(QStringLiteral("No space left on device (simulated)"));
    }
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        file.commit();
        return fail(why);
    }
    if (!file.commit()) return fail(file.errorString());
    return true;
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

int64_t SimulatedFailAfter() { return g_failAfterBytes.load(); }

ScopedWriteFault::ScopedWriteFault(int64_t bytes) : previous_(g_failAfterBytes.exchange(bytes)) {}
ScopedWriteFault::~ScopedWriteFault() { g_failAfterBytes.store(previous_); }

} // namespace kavio::SafeSave
