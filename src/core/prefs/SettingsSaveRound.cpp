/*
 * Collects failed saves in one process-wide record and turns them into a single message. Opening
 * and closing rounds only moves a depth counter; the close that brings it to 0 takes the list out
 * and tells it. A failure noted at depth 0 skips the record and goes straight to Tell, on the main
 * thread.
 */
#include "core/prefs/SettingsSaveRound.h"

#include "core/errors/ErrMng.h"
#include "core/errors/ModMessage.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "messages/MC.h"
#include "runtime/files/FileErrors.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <cerrno>
#include <cstring>

namespace kavio {

namespace {

// Depth and failures are read and changed only with the lock held, since workers note failures
// while the main thread opens and closes rounds.
struct Round {
    QMutex lock;
    int depth = 0;
    std::vector<SettingsSaveRound::Failure> failures;
};

Round& TheRound() {
    static Round round;
    return round;
}

// Why the first file could not be written, in the user's words.
QString Reason(const SettingsSaveRound::Failure& f) {
    const QFileInfo file(f.path);
    const QString folder = QDir(file.absolutePath()).dirName();
    // The causes with a message of their own name just the last part of the folder's path; any
    // other cause names the file and gives the system's text, or the writer's when there is no
    // errno value.
    if (FileErrors::IsVolumeFull(f.err)) return MC::FillMsg(MC::Msg_FileAction_VolumeFull(), folder);
    if (f.err == EROFS) return MC::FillMsg(MC::Msg_FileAction_ReadOnlyVolume(), folder);
    if (f.err == EACCES || f.err == EPERM) return MC::FillMsg(MC::Msg_FileAction_CannotWriteDir(), folder);
    const QString reason = f.err != 0 ? QString::fromLocal8Bit(std::strerror(f.err)) : f.why;
    return MC::FillMsg(MC::Msg_FileAction_CannotWriteReason(), file.fileName(), reason);
}

} // namespace

SettingsSaveRound::SettingsSaveRound() {
    Round& r = TheRound();
    const QMutexLocker hold(&r.lock);
    // Only the outermost round starts with an empty list; an inner one must keep what was noted
    // before it.
    if (r.depth++ == 0) r.failures.clear();
}

SettingsSaveRound::~SettingsSaveRound() {
    Round& r = TheRound();
    std::vector<Failure> told;
    {
        const QMutexLocker hold(&r.lock);
        if (--r.depth > 0) return;
        // The list is taken out under the lock but told after its release: the lock is not
        // recursive, so a save failing on this thread during the message would otherwise block in
        // NoteFailure.
        told.swap(r.failures);
    }
    try {
        Tell(told);
    } catch (...) {
        // Nothing leaves a destructor.
        ErrMng::LogCaught(QStringLiteral("SettingsSaveRound"), QStringLiteral("Tell"));
    }
}

bool SettingsSaveRound::IsOpen() {
    Round& r = TheRound();
    const QMutexLocker hold(&r.lock);
    return r.depth > 0;
}

void SettingsSaveRound::NoteFailure(const QString& path, int err, const QString& why) {
    Round& r = TheRound();
    {
        const QMutexLocker hold(&r.lock);
        if (r.depth > 0) {
            // A file that fails twice in a round stays listed once, with its first reason.
            for (const Failure& f : r.failures)
                if (f.path == path) return;
            r.failures.push_back({path, err, why});
            return;
        }
    }
    // No round: this save is a round of its own, told now. A worker's is
    // told on the main thread, without holding the worker.
    std::vector<Failure> failure{{path, err, why}};
    // The lambda holds its own copy of the list, because the worker's local one is gone once this
    // function returns.
    if (MainThreadCallbackExecutor::IsMainThread()) Tell(failure);
    else MainThreadCallbackExecutor::Post([failure] { Tell(failure); });
}

std::vector<SettingsSaveRound::Failure> SettingsSaveRound::Failures() {
    Round& r = TheRound();
    const QMutexLocker hold(&r.lock);
    return r.failures;
}

QString SettingsSaveRound::Explanation(const std::vector<Failure>& failures) {
    if (failures.empty()) return QString();
    QStringList names;
    for (const Failure& f : failures) names << QFileInfo(f.path).fileName();
    // Only the first failure's reason is given, followed by all the names: if a.pref met a full
    // disk and b.pref a read-only one, the user reads of the full disk and sees both names.
    return Reason(failures.front()) + QChar(13) +
           MC::FillMsg(MC::Msg_Settings_NotSavedDet(), names.join(QStringLiteral(", ")));
}

void SettingsSaveRound::Tell(const std::vector<Failure>& failures) {
    if (failures.empty()) return;
    // The log gets every full path with its own reason, which the message leaves out.
    for (const Failure& f : failures)
        ErrMng::LogError(QStringLiteral("SettingsSaveRound"), QStringLiteral("not saved: ") + f.path +
                                                                  QStringLiteral(": ") + f.why);
    ModMessage::Msg_ShowMessage(MC::Msg_Settings_NotSaved(), Explanation(failures), MC::OK(), QString(), 3);
}

} // namespace kavio
