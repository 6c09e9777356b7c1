/*
 * Sets exiv2 up once and guards its XMP toolkit with one recursive mutex, which LockExiv2 shares,
 * so a thread holding that lock can still enter the toolkit.
 */
#include "platform/imaging/Exiv2.h"

namespace kavio::imaging {

namespace {
std::recursive_mutex& XmpMutex() {
    static std::recursive_mutex m;
    return m;
}
void XmpLock(void*, bool lock) {
    if (lock) {
        XmpMutex().lock();
    } else {
        XmpMutex().unlock();
    }
}
} // namespace

std::unique_lock<std::recursive_mutex> LockExiv2() {
    return std::unique_lock(XmpMutex());
}

void EnsureExiv2() {
    static std::once_flag once;
    // Concurrent first callers wait until set-up is complete.
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(XmpLock, nullptr);
    });
}

} // namespace kavio::imaging
