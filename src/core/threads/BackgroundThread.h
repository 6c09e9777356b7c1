// BackgroundThread: the threads the program starts for work nobody waits on
// (the pixel pool's threads for such work, the slide-frame workers, the
// thumbnail service, most task workers, searches, conversions) run below the
// main thread's scheduling priority, so that a busy machine slows that work
// and not the windows; threads for work the user waits for keep the main
// thread's level (below).
//
// How: Linux's normal scheduler shares a core among its threads by weight,
// and a thread's weight follows its own nice value (each step about 1.25
// times less). A background thread sits kBackgroundNice steps above the
// main thread's nice value (whatever the user started the program with), so
// when it competes with the main thread for a core the main thread gets
// about nine tenths of it, and still the work gets its share on a machine
// that another program keeps busy. Not SCHED_IDLE: its threads get next to
// nothing while any other program computes (a thumbnail or a preview would
// never come on a busy machine). Not SCHED_BATCH: it keeps the thread's
// weight and only spares others its wake-up preemption, so the main thread
// would still get no larger share.
//
// Priority follows who waits. Work the user is waiting for (the picture
// asked for and the copy its first paint shows, a save, an edit, a preview
// being dragged) runs at the main thread's level: on a machine that other
// programs keep busy, background work gets a tenth of a core, and a picture
// read there took six times as long as the same read at the main thread's
// level. Only work nobody waits on (thumbnails of other files, prefetch,
// caches) runs below it.
//
// Nice values only go up without privileges: a background thread never
// comes back to the main thread's level, and a thread inherits the value of
// the thread that starts it. So work that is waited for runs on threads of
// its own, started by the main thread or by another such thread
// (StartThread; EnterForeground checks it). So a thread that the main thread
// waits for while it works (the helpers that split a folder listing or a
// sort over the cores) is not made background: it keeps the priority of the
// thread that started it, as every new thread does on Linux, and a busy
// machine does not hold the window on helpers ranked below it. Qt's global
// thread pool is left as Qt makes it for the same reason: the main thread's
// own painting fills and scales big areas on it and waits for them. Threads
// that only wait and keep time (a script's watchdog and pacer, the
// single-instance listener) compute nothing and keep the main thread's
// level too: a late watchdog would let a script hold the window longer.
//
// Threads: EnterBackground acts on the calling thread; on the main thread
// (the process's first thread) it does nothing. Failures: none; a change
// the kernel refuses leaves the thread as it was.
#pragma once

#include "runtime/DetachedThread.h"

#include <sys/types.h>

#include <thread>
#include <utility>

namespace kavio {

// Steps of nice value between the main thread and background work.
constexpr int kBackgroundNice = 10;

// Lowers the calling thread to background: the main thread's nice value plus
// kBackgroundNice plus `extraNice` (at most 19; never above a value the
// thread already has), and names it `name` (shown by top -H and in
// /proc; at most 15 bytes are kept; null keeps the name).
void EnterBackground(const char* name, int extraNice = 0);

// A thread that enters background (named `name`) before it runs `body`.
template <class F>
std::thread StartBackgroundThread(const char* name, F&& body) {
    return std::thread([name, body = std::forward<F>(body)]() mutable {
        EnterBackground(name);
        body();
    });
}

// A detached thread, counted (runtime/DetachedThread.h), that enters
// background (named `name`) before it runs `body`.
template <class F>
void StartDetachedBackgroundThread(const char* name, F&& body) {
    detail::CountBackgroundThread(+1);
    std::thread([name, body = std::forward<F>(body)]() mutable {
        struct Counted {
            ~Counted() { detail::CountBackgroundThread(-1); }
        } counted;
        EnterBackground(name);
        body();
    }).detach();
}

// Names the calling thread (at most 15 bytes are kept; null does nothing).
void SetThreadName(const char* name);

// Names the calling thread `name` (null keeps the name) and keeps it at the
// main thread's level: a thread that started lower is raised when the
// kernel allows it (it does not without privileges). True when the thread
// now runs at the main thread's level.
bool EnterForeground(const char* name);

// A thread named `name` that keeps the priority of the thread starting it:
// for work that thread (or whoever waits for it) waits for.
template <class F>
std::thread StartThread(const char* name, F&& body) {
    return std::thread([name, body = std::forward<F>(body)]() mutable {
        SetThreadName(name);
        body();
    });
}

// Whether the calling thread runs below the main thread's level.
bool RunsBelowMainThread();

// The nice value of the thread `tid` of this process (0: the calling
// thread), or of the main thread; for tests and logs.
int NiceOfThread(pid_t tid = 0);
int MainThreadNice();

} // namespace kavio
