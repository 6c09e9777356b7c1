// BackgroundThread: every thread the program starts for work off the main
// thread (the pixel pool, the preview and slide-frame workers, the thumbnail
// service, task workers, searches, conversions) runs below the main
// thread's scheduling priority, so that a busy machine slows that work and
// not the windows.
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
// Nice values only go up without privileges: a background thread never
// comes back to the main thread's level. So a thread that the main thread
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

// The nice value of the thread `tid` of this process (0: the calling
// thread), or of the main thread; for tests and logs.
int NiceOfThread(pid_t tid = 0);
int MainThreadNice();

} // namespace kavio
