// WaitForWorker: work that asks a disk, run on a detached background thread
// of its own (StartDetachedBackgroundThread) while the main thread waits in an
// event loop that keeps painting, running timers and answering what the work
// hands to it (MainThreadCallbackExecutor::Call): a disk that does not answer
// holds that thread alone, never a window. Work the user waits for (a save)
// says so (WaitedWork::UserWaits) and keeps the main thread's level.
//
// Main thread. The answer is the work's result, or std::nullopt when the
// application began to quit before the work was done: the work then goes on
// (a quit never waits for a thread a disk may hold) and its result is dropped.
// The work must own what it uses (it may outlive the call). An exception of
// the work is raised again in the caller.
#pragma once

#include "core/threads/BackgroundThread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace kavio {

// Waits in an event loop that keeps painting until `done` answers true
// (asked every few milliseconds); false when the application began to quit
// first. Main thread.
inline bool WaitInEventLoopUntil(const std::function<bool()>& done) {
    if (done()) return true;
    QEventLoop loop;
    QTimer poll;
    bool quitting = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, &loop, [&] {
            quitting = true;
            loop.quit();
        });
    poll.start(5);
    if (!done()) loop.exec();
    poll.stop();
    return !quitting || done();
}

// The work started on its detached worker: the caller asks Done() and, once
// it is, takes the answer with Take() (an exception of the work raised
// again). Dropped before it is done, the answer is dropped with it when the
// work ends. For a caller that waits in an event loop of its own (a script's
// call: ScriptDiskCall); WaitForWorker below is the common one.
enum class WaitedWork { Background, UserWaits };

template <class T>
class WorkerCall {
public:
    WorkerCall(const char* name, std::function<T()> work, WaitedWork level = WaitedWork::Background)
        : state_(std::make_shared<State>()) {
        auto body = [state = state_, work = std::move(work)] {
            std::optional<T> result;
            std::exception_ptr error;
            try {
                result.emplace(work());
            } catch (...) {
                error = std::current_exception();
            }
            {
                std::lock_guard lock(state->mutex);
                state->result = std::move(result);
                state->error = error;
            }
            state->done.store(true, std::memory_order_release);
        };
        if (level == WaitedWork::UserWaits)
            StartDetachedThread([name, body = std::move(body)]() mutable {
                SetThreadName(name);
                body();
            });
        else
            StartDetachedBackgroundThread(name, std::move(body));
    }

    bool Done() const { return state_->done.load(std::memory_order_acquire); }

    // Once Done().
    T Take() {
        std::lock_guard lock(state_->mutex);
        if (state_->error) std::rethrow_exception(state_->error);
        return std::move(*state_->result);
    }

private:
    struct State {
        std::mutex mutex;
        std::optional<T> result;
        std::exception_ptr error;
        std::atomic<bool> done{false};
    };
    std::shared_ptr<State> state_;
};

template <class T>
std::optional<T> WaitForWorker(const char* name, std::function<T()> work,
                               WaitedWork level = WaitedWork::Background) {
    WorkerCall<T> call(name, std::move(work), level);
    if (!WaitInEventLoopUntil([&] { return call.Done(); })) return std::nullopt; // quitting
    return call.Take();
}

} // namespace kavio
