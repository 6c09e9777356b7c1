/*
 * Keeps one process-wide pair of callbacks and calls the matching one, on the calling thread, when
 * a decode starts or is stopped.
 */
#include "platform/imaging/DecodeWatch.h"

#include <memory>
#include <mutex>

namespace kavio::imaging {

namespace {

struct DecodeWatchers {
    DecodeWatcher started;
    DecodeWatcher stopped;
};

std::mutex& DecodeWatchMutex() {
    static std::mutex mutex;
    return mutex;
}

// Shared, so that a watcher running on a decoding thread outlives its
// replacement.
std::shared_ptr<const DecodeWatchers>& CurrentDecodeWatchers() {
    static std::shared_ptr<const DecodeWatchers> watchers;
    return watchers;
}

std::shared_ptr<const DecodeWatchers> Watching() {
    std::lock_guard lock(DecodeWatchMutex());
    return CurrentDecodeWatchers();
}

} // namespace

void SetDecodeWatcher(DecodeWatcher started, DecodeWatcher stopped) {
    std::shared_ptr<const DecodeWatchers> made;
    // With both callbacks empty the pointer stays null, which turns watching off.
    if (started || stopped)
        made = std::make_shared<const DecodeWatchers>(DecodeWatchers{std::move(started), std::move(stopped)});
    std::lock_guard lock(DecodeWatchMutex());
    CurrentDecodeWatchers() = std::move(made);
}

void NoteDecode(const QByteArray& path) {
    // The local copy keeps the pair alive, and the callback runs after the mutex is released, so a
    // watcher may block or set new watchers without holding up other threads.
    const std::shared_ptr<const DecodeWatchers> watchers = Watching();
    if (watchers && watchers->started) watchers->started(path);
}

void NoteDecodeStopped(const QByteArray& path) {
    const std::shared_ptr<const DecodeWatchers> watchers = Watching();
    if (watchers && watchers->stopped) watchers->stopped(path);
}

} // namespace kavio::imaging
