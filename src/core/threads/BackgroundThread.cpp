#include "core/threads/BackgroundThread.h"

#include <QtCore/QCoreApplication>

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
    const int nice = getpriority(PRIO_PROCESS, id_t(tid == 0 ? gettid() : tid));
    return errno == 0 ? nice : 0;
}

// The process's id is its main thread's id.
int MainThreadNice() { return NiceOfThread(getpid()); }

void SetThreadName(const char* name) {
    if (!name || OnMainThread()) return;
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
    return setpriority(PRIO_PROCESS, id_t(gettid()), main) == 0;
}

void EnterBackground(const char* name, int extraNice) {
    if (OnMainThread()) return;
    SetThreadName(name);
    const int target = std::min(kLowestNice, MainThreadNice() + kBackgroundNice + std::max(0, extraNice));
    if (NiceOfThread() >= target) return;
    setpriority(PRIO_PROCESS, id_t(gettid()), target);
}

namespace {

std::atomic<int> gBackgroundThreads{0};

// One of Qt's last routines (the application's end, before any static
// object goes): the detached threads get a second to end.
void WaitForDetachedThreads() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (gBackgroundThreads.load(std::memory_order_acquire) > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

} // namespace

int BackgroundThreadsRunning() { return gBackgroundThreads.load(std::memory_order_acquire); }

void detail::CountBackgroundThread(int delta) {
    if (delta > 0) {
        static std::once_flag added;
        std::call_once(added, [] { qAddPostRoutine(&WaitForDetachedThreads); });
    }
    gBackgroundThreads.fetch_add(delta, std::memory_order_acq_rel);
}

} // namespace kavio
