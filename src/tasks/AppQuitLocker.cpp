#include "tasks/AppQuitLocker.h"

#include <atomic>

namespace kavio {

namespace {
// Counted, not keyed: every live locker is exactly one unit.
std::atomic<int> liveLockers{0};
} // namespace

AppQuitLocker::AppQuitLocker(const QString& name) : name_(name) {
    liveLockers.fetch_add(1, std::memory_order_acq_rel);
}

AppQuitLocker::~AppQuitLocker() { liveLockers.fetch_sub(1, std::memory_order_acq_rel); }

void AppQuitLocker::Init() {}

int AppQuitLocker::Count() { return liveLockers.load(std::memory_order_acquire); }

std::shared_ptr<AppQuitLocker> AppQuitLocker::Create() { return std::make_shared<AppQuitLocker>(); }

} // namespace kavio
