/*
 * Moves work from any thread to the main thread through one mutex-guarded queue. Post appends a
 * function and, when no wake is outstanding, sends Qt a queued event; the main thread then runs
 * Drain, which empties the queue in order. RunAndWait builds on Post: the job and the waiting
 * caller share a stage under a second mutex, and that stage settles whether the work runs or is
 * dropped. Shutdown closes the queue for good, and waiting callers notice it by looking up at
 * intervals.
 */
#include "core/threads/MainThreadCallbackExecutor.h"

#include "core/errors/ErrMng.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QThread>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace kavio::MainThreadCallbackExecutor {

namespace {

// wakePending is true from the Post that sends a wake until Drain takes the items; shutdown is set
// once and never reset.
struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> items;
    bool wakePending = false;
    bool shutdown = false;
};

// Never destroyed: a background thread (the shared thumbnail service's, say)
// may still post while the process runs its exit handlers, after main has
// returned; a static queue was freed under it.
Queue& queue() {
    static Queue* q = new Queue;
    return *q;
}

void Drain() {
    for (;;) {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard lock(queue().mutex);
            // Cleared under the same lock that takes the items, so a Post that comes later sends a
            // fresh wake. The swap lets the mutex go before the functions run, so they may call
            // Post themselves.
            queue().wakePending = false;
            batch.swap(queue().items);
        }
        if (batch.empty()) return;
        for (auto& fn : batch) {
            try {
                fn();
            } catch (const std::exception& e) {
                ErrMng::LogError(QStringLiteral("MainThreadCallbackExecutor"), e);
            } catch (...) {
                ErrMng::LogError(QStringLiteral("MainThreadCallbackExecutor"), QStringLiteral("Exception@Execute"));
            }
        }
    }
}

void Wake() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // A capture-free queued call: it only tells the main thread to drain.
    QMetaObject::invokeMethod(app, [] { Drain(); }, Qt::QueuedConnection);
}

} // namespace

bool IsMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void Post(std::function<void()> fn) {
    bool wake = false;
    {
        std::lock_guard lock(queue().mutex);
        if (queue().shutdown) return;
        queue().items.push_back(std::move(fn));
        // Three Posts before the main thread's next turn send one event.
        if (!queue().wakePending) {
            queue().wakePending = true;
            wake = true;
        }
    }
    if (wake) Wake();
}

namespace {

bool ShuttingDown() {
    {
        std::lock_guard lock(queue().mutex);
        if (queue().shutdown) return true;
    }
    return !QCoreApplication::instance() || QCoreApplication::closingDown();
}

} // namespace

namespace detail {

bool RunAndWait(std::function<void()> work, std::chrono::milliseconds timeout) {
    if (IsMainThread()) {
        work();
        return true;
    }
    // The main thread runs the work only while it is still wanted; the caller
    // gives up only while the work has not begun.
    enum class Stage { Waiting, Running, Done, Dropped };
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        Stage stage = Stage::Waiting;
    };
    auto shared = std::make_shared<Shared>();
    // `work` is captured by reference but `shared` by value: a dropped job can outlive the caller
    // in the queue, and then it reads only the stage.
    Post([shared, &work] {
        {
            std::lock_guard lock(shared->mutex);
            if (shared->stage == Stage::Dropped) return;
            shared->stage = Stage::Running;
        }
        work();
        std::lock_guard lock(shared->mutex);
        shared->stage = Stage::Done;
        shared->done.notify_all();
    });
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(shared->mutex);
    for (;;) {
        // Wake now and then to notice a shut-down.
        auto wake = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        // With a timeout of 120 ms the waits end at about 50, 100 and 120 ms; a negative timeout
        // never looks at the deadline.
        if (timeout >= std::chrono::milliseconds(0)) wake = std::min(wake, deadline);
        if (shared->done.wait_until(lock, wake, [&] { return shared->stage == Stage::Done; })) return true;
        if (shared->stage == Stage::Running) continue;
        const bool late = timeout >= std::chrono::milliseconds(0) && std::chrono::steady_clock::now() >= deadline;
        // The main thread may begin the work while the mutex is free here, hence the second look
        // at the stage below.
        lock.unlock();
        const bool stopping = ShuttingDown();
        lock.lock();
        if ((late || stopping) && shared->stage == Stage::Waiting) {
            shared->stage = Stage::Dropped;
            return false;
        }
    }
}

} // namespace detail

void Execute(MivoCallbackRef callback) {
    if (!callback) return;
    Post([callback = std::move(callback)] { callback->Execute(false, nullptr); });
}

Variant ExecuteSync(MivoCallbackRef callback) {
    if (!callback) throw NilObjectException(QStringLiteral("MainThreadCallbackExecutor.ExecuteSync: no callback"));
    return Call<Variant>([&callback] {
               callback->Execute(false, nullptr);
               return callback->ReturnValue();
           }).value_or(Variant());
}

void ProcessPending() {
    if (IsMainThread()) Drain();
}

void Shutdown() {
    // Queued functions are destroyed unrun; a batch that Drain has already taken still runs to its
    // end.
    std::lock_guard lock(queue().mutex);
    queue().shutdown = true;
    queue().items.clear();
}

} // namespace kavio::MainThreadCallbackExecutor
