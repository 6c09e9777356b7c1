/*
 * Sends each archive error line to ErrMng first and then to one process-wide listener.
 */
#include "core/archive/ArchiveLog.h"

#include "core/errors/ErrMng.h"

#include <memory>
#include <mutex>

namespace kavio::ArchiveLog {

namespace {
std::mutex gMutex;
std::shared_ptr<const Listener> gListener;
} // namespace

void LogError(const QString& sender, const QString& message) {
    ErrMng::LogError(sender, message);
    // Copied under the lock but called outside it, so the listener stays alive while it runs and
    // may itself call SetListener without a deadlock.
    std::shared_ptr<const Listener> listener;
    {
        std::lock_guard lock(gMutex);
        listener = gListener;
    }
    if (listener && *listener) (*listener)(sender, message);
}

void SetListener(Listener listener) {
    auto next = listener ? std::make_shared<const Listener>(std::move(listener)) : nullptr;
    std::lock_guard lock(gMutex);
    gListener = std::move(next);
}

} // namespace kavio::ArchiveLog
