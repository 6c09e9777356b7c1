// DecodeLog: while it lives, records every decode of a picture file's pixels
// (imaging::NoteDecode): which file, and whether the main thread decoded it.
// Held, it keeps decodes on other threads waiting at their start until
// Release, at most kMaxHoldSeconds each, so that a main thread that waits
// for such a decode shows as a late result, not as a hung test. Any thread;
// one log at a time.
#pragma once

#include "platform/imaging/DecodeWatch.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace kavio::test {

class DecodeLog {
public:
    static constexpr int kMaxHoldSeconds = 5;

    explicit DecodeLog(bool hold = false) : held_(hold) {
        imaging::SetDecodeWatcher([this](const QByteArray& path) { Note(path); });
    }
    ~DecodeLog() {
        Release();
        imaging::SetDecodeWatcher({});
    }
    DecodeLog(const DecodeLog&) = delete;
    DecodeLog& operator=(const DecodeLog&) = delete;

    // Lets held decodes and every later one go.
    void Release() {
        std::lock_guard lock(mutex_);
        held_ = false;
        cv_.notify_all();
    }
    // How often the file was decoded, and how often on the main thread.
    int Count(const QByteArray& path) const { return Tally(path, false); }
    int OnMainThread(const QByteArray& path) const { return Tally(path, true); }
    // Blocks (no event loop) until a decode waits in the hold; false after
    // kMaxHoldSeconds.
    bool WaitHeld() {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(kMaxHoldSeconds), [&] { return waiting_ > 0; });
    }

private:
    struct Entry {
        QByteArray path;
        bool main = false;
    };

    void Note(const QByteArray& path) {
        const bool main = QThread::currentThread() == QCoreApplication::instance()->thread();
        std::unique_lock lock(mutex_);
        entries_.push_back({path, main});
        if (main || !held_) return;
        ++waiting_;
        cv_.notify_all();
        cv_.wait_for(lock, std::chrono::seconds(kMaxHoldSeconds), [&] { return !held_; });
        --waiting_;
    }

    int Tally(const QByteArray& path, bool mainOnly) const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const Entry& e : entries_) n += e.path == path && (!mainOnly || e.main) ? 1 : 0;
        return n;
    }

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Entry> entries_;
    bool held_;
    int waiting_ = 0;
};

} // namespace kavio::test
