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

enum class WaitedWork { Background, UserWaits };

template <class T>
std::optional<T> WaitForWorker(const char* name, std::function<T()> work,
                               WaitedWork level = WaitedWork::Background) {
    struct State {
        std::mutex mutex;
        std::optional<T> result;
        std::exception_ptr error;
        std::atomic<bool> done{false};
    };
    const auto state = std::make_shared<State>();
    auto body = [state, work = std::move(work)] {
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
    if (!state->done.load(std::memory_order_acquire)) {
        QEventLoop loop;
        QTimer poll;
        bool quitting = false;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (state->done.load(std::memory_order_acquire)) loop.quit();
        });
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, &loop, [&] {
                quitting = true;
                loop.quit();
            });
        poll.start(5);
        if (!state->done.load(std::memory_order_acquire)) loop.exec();
        poll.stop();
        if (quitting && !state->done.load(std::memory_order_acquire)) return std::nullopt;
    }
    std::lock_guard lock(state->mutex);
    if (state->error) std::rethrow_exception(state->error);
    return std::move(state->result);
}

} // namespace kavio
