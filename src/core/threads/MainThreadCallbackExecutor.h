// Hands work to the main thread. Workers never touch widgets: they Post a
// function (run later on the main thread, never inside the call) or Call one
// and wait for its result. Every function here may be called on any thread.
//
// Data crosses threads only through our own mutex-guarded queue; the Qt event
// that wakes the main thread carries nothing.
#pragma once

#include "core/threads/MivoCallback.h"
#include "runtime/Variant.h"

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

namespace kavio::MainThreadCallbackExecutor {

// Runs fn on the main thread at the next turn of its event loop. Safe from any
// thread, the main thread included (it still runs later, never now).
void Post(std::function<void()> fn);

// No limit on how long Call waits.
inline constexpr std::chrono::milliseconds kNoTimeLimit{-1};

namespace detail {
// Runs work on the main thread (at once when called there) and waits until it
// has run, at most `timeout`. False when the time ran out or the application
// is shutting down before the main thread began the work: it is then dropped
// and never runs. Work that has begun is always waited for, so it may use the
// caller's stack. The work must not throw.
bool RunAndWait(std::function<void()> work, std::chrono::milliseconds timeout);
} // namespace detail

// Runs fn on the main thread and answers its result: a worker hands the work
// over and waits for the answer; on the main thread fn runs at once. The wait
// lasts at most `timeout` (kNoTimeLimit: until the main thread has run fn).
// An exception raised by fn is raised again in the caller. Answers nothing
// (std::nullopt) when the time ran out or the application is shutting down
// before fn began; fn then never runs. fn may capture the caller's locals by
// reference: it has either finished or will never run when Call returns.
template <class T>
std::optional<T> Call(std::function<T()> fn, std::chrono::milliseconds timeout = kNoTimeLimit) {
    std::optional<T> result;
    std::exception_ptr error;
    const bool ran = detail::RunAndWait(
        [&] {
            try {
                result.emplace(fn());
            } catch (...) {
                error = std::current_exception();
            }
        },
        timeout);
    if (!ran) return std::nullopt;
    if (error) std::rethrow_exception(error);
    return result;
}

// True on the thread that runs the application's event loop.
bool IsMainThread();

// Executes the callback on the main thread at a later turn of its event loop,
// never inside this call (also when called on the main thread). The callback
// runs with errors dropped; a weak-only callback whose target has died does
// nothing. The queue holds the callback until it has run, so the caller need
// not keep it. A missing callback does nothing.
void Execute(MivoCallbackRef callback);

// Executes the callback on the main thread and returns its ReturnValue read
// after the execution. From a worker the calling thread waits until the main
// thread has run it; on the main thread it runs at once. Errors of the
// callback are dropped: the result is then the callback's previous
// ReturnValue. Raises NilObjectException for a missing callback. Returns Nil
// without running the callback when the application is shutting down.
Variant ExecuteSync(MivoCallbackRef callback);

// Runs everything queued so far (main thread only); for tests and shut-down.
void ProcessPending();

// Stops accepting work: pending and later Calls return Nil. Used at quit.
void Shutdown();

} // namespace kavio::MainThreadCallbackExecutor
