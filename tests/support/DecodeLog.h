// DecodeLog: while it lives, records every decode of a picture file's pixels
// (imaging::NoteDecode): which file, and whether the main thread decoded it;
// and every decode stopped part-way (imaging::NoteDecodeStopped).
// Held, it keeps decodes on other threads waiting at their start until
// Release, at most kMaxHoldSeconds each, so that a main thread that waits
// for such a decode shows as a late result, not as a hung test. Any thread;
// one log at a time.
#pragma once

#include "platform/imaging/DecodeWatch.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace kavio::test {

class DecodeLog {
public:
    static constexpr int kMaxHoldSeconds = 5;

    // The watcher holds the log's state: a decode let go as the log ends
    // still finds it when it wakes.
    explicit DecodeLog(bool hold = false) : state_(std::make_shared<State>()) {
        state_->held = hold;
        imaging::SetDecodeWatcher([state = state_](const QByteArray& path) { state->Note(path); },
                                  [state = state_](const QByteArray& path) { state->NoteStopped(path); });
    }
    ~DecodeLog() {
        Release();
        imaging::SetDecodeWatcher({});
    }
    DecodeLog(const DecodeLog&) = delete;
    DecodeLog& operator=(const DecodeLog&) = delete;

    // Lets held decodes and every later one go.
    void Release() {
        std::lock_guard lock(state_->mutex);
        state_->held = false;
        state_->cv.notify_all();
    }
    // How often the file was decoded, and how often on the main thread.
    int Count(const QByteArray& path) const { return state_->Tally(path, false); }
    int OnMainThread(const QByteArray& path) const { return state_->Tally(path, true); }
    // How often a decode of the file was stopped before its picture was
    // whole; Count less this is how often the file was decoded through.
    int Stopped(const QByteArray& path) const {
        std::lock_guard lock(state_->mutex);
        return int(std::count(state_->stopped.begin(), state_->stopped.end(), path));
    }
    // Whether a decode waits in the hold now (for a wait that turns the
    // event loop, where the decode starts from a timer).
    bool Held() const {
        std::lock_guard lock(state_->mutex);
        return state_->waiting > 0;
    }
    // Blocks (no event loop) until a decode waits in the hold; false after
    // kMaxHoldSeconds.
    bool WaitHeld() {
        std::unique_lock lock(state_->mutex);
        return state_->cv.wait_for(lock, std::chrono::seconds(kMaxHoldSeconds), [&] { return state_->waiting > 0; });
    }

private:
    struct Entry {
        QByteArray path;
        bool main = false;
    };

    struct State {
        void Note(const QByteArray& path) {
            const bool main = QThread::currentThread() == QCoreApplication::instance()->thread();
            std::unique_lock lock(mutex);
            entries.push_back({path, main});
            if (main || !held) return;
            ++waiting;
            cv.notify_all();
            cv.wait_for(lock, std::chrono::seconds(kMaxHoldSeconds), [&] { return !held; });
            --waiting;
        }

        void NoteStopped(const QByteArray& path) {
            std::lock_guard lock(mutex);
            stopped.push_back(path);
        }

        int Tally(const QByteArray& path, bool mainOnly) const {
            std::lock_guard lock(mutex);
            int n = 0;
            for (const Entry& e : entries) n += e.path == path && (!mainOnly || e.main) ? 1 : 0;
            return n;
        }

        mutable std::mutex mutex;
        std::condition_variable cv;
        std::vector<Entry> entries;
        std::vector<QByteArray> stopped;
        bool held = false;
        int waiting = 0;
    };

    std::shared_ptr<State> state_;
};

} // namespace kavio::test
