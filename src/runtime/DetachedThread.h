// DetachedThread: the program's detached threads, counted. One may be held
// by a disk that does not answer (its call cannot be interrupted): the end of
// the program waits a little for them (one of Qt's last routines), and the
// program's own end does not let one meet the destruction of the static
// objects it may use. core/threads/BackgroundThread.h starts such threads
// below the main thread's priority; the runtime's own (a chooser's listing)
// keep the caller's.
//
// Threads: any.
#pragma once

#include <thread>
#include <utility>

namespace kavio {

// The detached threads started here (and by StartDetachedBackgroundThread)
// whose body has not returned.
int BackgroundThreadsRunning();
namespace detail {
void CountBackgroundThread(int delta);
}
// A thread let go still running (joined no more): counted for good.
inline void NoteThreadLeftRunning() { detail::CountBackgroundThread(+1); }

// A detached thread, counted above, at the caller's level.
template <class F>
void StartDetachedThread(F&& body) {
    detail::CountBackgroundThread(+1);
    std::thread([body = std::forward<F>(body)]() mutable {
        struct Counted {
            ~Counted() { detail::CountBackgroundThread(-1); }
        } counted;
        body();
    }).detach();
}

} // namespace kavio
