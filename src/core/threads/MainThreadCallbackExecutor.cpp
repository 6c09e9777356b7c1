#include "core/threads/MainThreadCallbackExecutor.h"

#include "core/errors/ErrMng.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QThread>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace kavio::MainThreadCallbackExecutor {

namespace {

struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> items;
    bool wakePending = false;
    bool shutdown = false;
};

Queue& queue() {
    static Queue q;
    return q;
}

void Drain() {
    for (;;) {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard lock(queue().mutex);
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
        if (!queue().wakePending) {
            queue().wakePending = true;
            wake = true;
        }
    }
    if (wake) Wake();
}

Variant Call(const std::function<Variant()>& fn) {
    if (IsMainThread()) return fn();

    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        Variant result;
        std::exception_ptr error;
    };
    auto shared = std::make_shared<Shared>();
    Post([shared, fn] {
        Variant result;
        std::exception_ptr error;
        try {
            result = fn();
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(shared->mutex);
        shared->result = std::move(result);
        shared->error = error;
        shared->finished = true;
        shared->done.notify_all();
    });
    std::unique_lock lock(shared->mutex);
    for (;;) {
        if (shared->done.wait_for(lock, std::chrono::milliseconds(50), [&] { return shared->finished; })) break;
        bool stopping = false;
        {
            std::lock_guard qlock(queue().mutex);
            stopping = queue().shutdown;
        }
        if (stopping || !QCoreApplication::instance() || QCoreApplication::closingDown()) return Variant();
    }
    if (shared->error) std::rethrow_exception(shared->error);
    return shared->result;
}

void Execute(MivoCallbackRef callback) {
    if (!callback) return;
    Post([callback = std::move(callback)] { callback->Execute(false, nullptr); });
}

Variant ExecuteSync(MivoCallbackRef callback) {
    if (!callback) throw NilObjectException(QStringLiteral("MainThreadCallbackExecutor.ExecuteSync: no callback"));
    return Call([callback] {
        callback->Execute(false, nullptr);
        return callback->ReturnValue();
    });
}

void ProcessPending() {
    if (IsMainThread()) Drain();
}

void Shutdown() {
    std::lock_guard lock(queue().mutex);
    queue().shutdown = true;
    queue().items.clear();
}

} // namespace kavio::MainThreadCallbackExecutor
