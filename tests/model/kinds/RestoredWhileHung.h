// A folder kind restored as a stored window's (its listing deferred) while
// a disk holds every call.
#pragma once

#include "core/archive/ArchiveService.h"
#include "model/KavioFolder.h"
#include "support/MainThreadFsCalls.h"
#include "support/SlowMount.h"

#include <gtest/gtest.h>

namespace kavio::test {

// The object of `archive`, restored once `disk` holds every call: the main
// thread waits for no disk and makes no file-system call meanwhile.
inline ObjectRef RestoredWhileHung(SlowMount& disk, const QByteArray& archive) {
    disk.Hang();
    SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
    ObjectRef restored;
    const std::vector<FsCall> calls = MainThreadFsCalls([&] {
        const KavioFolder::ListingDeferred deferred;
        restored = ArchiveService::ObjByArchive(archive);
    });
    EXPECT_TRUE(watchdog.Returned()) << "the read waited for the disk";
    EXPECT_TRUE(calls.empty()) << Describe(calls);
    return restored;
}

} // namespace kavio::test
