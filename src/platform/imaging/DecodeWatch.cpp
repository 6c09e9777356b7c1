#include "platform/imaging/DecodeWatch.h"

#include <memory>
#include <mutex>

namespace kavio::imaging {

namespace {

std::mutex& WatchMutex() {
    static std::mutex mutex;
    return mutex;
}

// Shared, so that a watcher running on a decoding thread outlives its
// replacement.
std::shared_ptr<const DecodeWatcher>& Watcher() {
    static std::shared_ptr<const DecodeWatcher> watcher;
    return watcher;
}

} // namespace

void SetDecodeWatcher(DecodeWatcher watcher) {
    std::shared_ptr<const DecodeWatcher> made =
        watcher ? std::make_shared<const DecodeWatcher>(std::move(watcher)) : nullptr;
    std::lock_guard lock(WatchMutex());
    Watcher() = std::move(made);
}

void NoteDecode(const QByteArray& path) {
    std::shared_ptr<const DecodeWatcher> watcher;
    {
        std::lock_guard lock(WatchMutex());
        watcher = Watcher();
    }
    if (watcher) (*watcher)(path);
}

} // namespace kavio::imaging
