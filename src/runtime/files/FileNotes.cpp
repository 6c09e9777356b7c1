/*
 * Hands each note to the registered handler, or to syslog while none is set; one mutex guards the
 * handler.
 */
#include "runtime/files/FileNotes.h"

#include <mutex>
#include <syslog.h>

namespace kavio::FileNotes {

namespace {

std::mutex gMutex;
Handler gHandler;

} // namespace

void SetHandler(Handler handler) {
    std::lock_guard lock(gMutex);
    gHandler = std::move(handler);
}

void Note(const QString& sender, const QString& message) {
    Handler handler;
    {
        std::lock_guard lock(gMutex);
        // Copied so that the call runs unlocked: a handler may itself call Note or SetHandler
        // without deadlock.
        handler = gHandler;
    }
    if (handler) {
        handler(sender, message);
        return;
    }
    const QByteArray line = (QStringLiteral("[err] sender=") + sender + QStringLiteral(",msg=") + message).toUtf8();
    syslog(LOG_INFO, "%s", line.constData());
}

} // namespace kavio::FileNotes
