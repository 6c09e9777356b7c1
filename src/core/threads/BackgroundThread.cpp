/*
 * Sets the calling thread's name and its nice value relative to the main thread's. Entering the
 * background only raises the nice value and entering the foreground only lowers it; on the main
 * thread both leave everything as it is.
 */
#include "core/threads/BackgroundThread.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kavio {

namespace {

constexpr int kLowestNice = 19;

bool OnMainThread() { return gettid() == getpid(); }

} // namespace

int NiceOfThread(pid_t tid) {
    // PRIO_PROCESS with a thread's id reads that thread's own value on Linux.
    errno = 0;
    // -1 is also a valid nice value, so only errno, cleared beforehand, tells a failure, which is
    // answered as 0.
    const int nice = getpriority(PRIO_PROCESS, id_t(tid == 0 ? gettid() : tid));
    return errno == 0 ? nice : 0;
}

// The process's id is its main thread's id.
int MainThreadNice() { return NiceOfThread(getpid()); }

void SetThreadName(const char* name) {
    if (!name || OnMainThread()) return;
    // Linux takes at most 15 characters and a closing zero, and refuses longer names, so the name
    // is cut.
    char shortName[16] = {};
    std::strncpy(shortName, name, sizeof shortName - 1);
    pthread_setname_np(pthread_self(), shortName);
}

bool RunsBelowMainThread() { return NiceOfThread() > MainThreadNice(); }

bool EnterForeground(const char* name) {
    SetThreadName(name);
    if (OnMainThread()) return true;
    const int main = MainThreadNice();
    if (NiceOfThread() <= main) return true;
    // Lowering a nice value can be refused to an ordinary user; false then means the thread stays
    // below the main one.
    return setpriority(PRIO_PROCESS, id_t(gettid()), main) == 0;
}

void EnterBackground(const char* name, int extraNice) {
    if (OnMainThread()) return;
    SetThreadName(name);
    // A negative extraNice counts as 0, and the sum stops at 19.
    const int target = std::min(kLowestNice, MainThreadNice() + kBackgroundNice + std::max(0, extraNice));
    if (NiceOfThread() >= target) return;
    setpriority(PRIO_PROCESS, id_t(gettid()), target);
}


} // namespace kavio
