#include "runtime/DetachedThread.h"

#include <QtCore/QCoreApplication>

#include <atomic>
#include <chrono>
#include <mutex>

namespace kavio {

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
