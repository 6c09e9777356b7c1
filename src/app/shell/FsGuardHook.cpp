#include "app/shell/FsGuardHook.h"

// Defined by the guard where the build links it in; null otherwise.
extern "C" void kavio_fs_guard_arm(void) __attribute__((weak));
extern "C" void kavio_fs_guard_hold(int on) __attribute__((weak));

namespace kavio::FsGuardHook {

void Arm() {
    if (kavio_fs_guard_arm != nullptr) kavio_fs_guard_arm();
}

Unwatched::Unwatched() {
    if (kavio_fs_guard_hold != nullptr) kavio_fs_guard_hold(1);
}

Unwatched::~Unwatched() {
    if (kavio_fs_guard_hold != nullptr) kavio_fs_guard_hold(0);
}

} // namespace kavio::FsGuardHook
