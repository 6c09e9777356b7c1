// FsGuardHook: arms the main thread's file-system guard that a test build
// links into the program (tests/fsguard/MainThreadFsGuard.c) once the start
// has ended: what it reads before (the settings, the shipped data, the last
// session's windows, the documents it was given) is exempt. In a program
// built without the guard it does nothing.
//
// Main thread.
#pragma once

namespace kavio::FsGuardHook {

void Arm();

// For the test facilities' own look at the windows (the journeys' probe):
// the main thread's calls meanwhile are not the program's doing.
class Unwatched {
public:
    Unwatched();
    ~Unwatched();
    Unwatched(const Unwatched&) = delete;
    Unwatched& operator=(const Unwatched&) = delete;
};

} // namespace kavio::FsGuardHook
