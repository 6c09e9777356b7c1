// Hands work to the main thread. Workers never touch widgets: they Post a
// function (run later on the main thread, never inside the call) or Call one
// and wait for its result.
//
// Data crosses threads only through our own mutex-guarded queue; the Qt event
// that wakes the main thread carries nothing.
#pragma once

#include "core/threads/MivoCallback.h"
#include "runtime/Variant.h"

#include <functional>

namespace kavio::MainThreadCallbackExecutor {

// Runs fn on the main thread at the next turn of its event loop. Safe from any
// thread, the main thread included (it still runs later, never now).
void Post(std::function<void()> fn);

// Runs fn on the main thread and returns its result. On the main thread it
// runs at once; from a worker it waits until the main thread has run it. An
// exception raised by fn is raised again in the caller. Returns Nil without
// running fn when the application is shutting down.
Variant Call(const std::function<Variant()>& fn);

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
