// StatWatch: while it lives, records every query of an item's facts
// (FolderItem's one statx call) on a path below `root`, and whether the main
// thread made it: a stand-in for a disk the main thread must not ask. Held,
// it keeps such queries made on other threads waiting until Release, at
// most kMaxHoldSeconds each, as a disk that does not answer keeps them; a
// main thread that asks is recorded, never held, so a window that still
// asks the disk itself shows as a failed check, not as a hung test.
// Any thread; one watch at a time (it replaces FolderItem's stat call).
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>

namespace kavio::test {

class StatWatch {
public:
    static constexpr int kMaxHoldSeconds = 5;

    explicit StatWatch(const QByteArray& root, bool hold = false) {
        State& s = Shared();
        {
            std::lock_guard lock(s.mutex);
            s.root = root.endsWith('/') ? root : root + '/';
            s.held = hold;
            s.onMain = s.onWorkers = s.waiting = 0;
        }
        FolderItem::SetStatCall(&Call);
    }
    ~StatWatch() {
        Release();
        FolderItem::SetStatCall(nullptr);
    }
    StatWatch(const StatWatch&) = delete;
    StatWatch& operator=(const StatWatch&) = delete;

    // Lets held queries and every later one go.
    void Release() {
        State& s = Shared();
        std::lock_guard lock(s.mutex);
        s.held = false;
        s.cv.notify_all();
    }
    // Queries below the root made on the main thread, and on other threads.
    int OnMainThread() const {
        std::lock_guard lock(Shared().mutex);
        return Shared().onMain;
    }
    int OnWorkers() const {
        std::lock_guard lock(Shared().mutex);
        return Shared().onWorkers;
    }
    // Whether a query waits in the hold now.
    bool Held() const {
        std::lock_guard lock(Shared().mutex);
        return Shared().waiting > 0;
    }
    // Blocks (no event loop) until a query waits in the hold; false after
    // kMaxHoldSeconds.
    bool WaitHeld() const {
        State& s = Shared();
        std::unique_lock lock(s.mutex);
        return s.cv.wait_for(lock, std::chrono::seconds(kMaxHoldSeconds), [&] { return s.waiting > 0; });
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        QByteArray root;
        bool held = false;
        int onMain = 0;
        int onWorkers = 0;
        int waiting = 0;
    };
    static State& Shared() {
        static State state;
        return state;
    }

    static int Call(int dirfd, const char* path, int flags, unsigned int mask, struct ::statx* buffer) {
        if (dirfd == AT_FDCWD && path) {
            const QCoreApplication* app = QCoreApplication::instance();
            const bool main = app && QThread::currentThread() == app->thread();
            State& s = Shared();
            std::unique_lock lock(s.mutex);
            if (QByteArray(path).startsWith(s.root)) {
                ++(main ? s.onMain : s.onWorkers);
                if (!main && s.held) {
                    ++s.waiting;
                    s.cv.notify_all();
                    s.cv.wait_for(lock, std::chrono::seconds(kMaxHoldSeconds), [&] { return !s.held; });
                    --s.waiting;
                }
            }
        }
        return ::statx(dirfd, path, flags, mask, buffer);
    }
};

} // namespace kavio::test
