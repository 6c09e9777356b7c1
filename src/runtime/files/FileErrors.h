// The runtime's file error codes: what a file operation reports to the code
// that called it, as the original runtime's file items do, made from the
// errno value of the failed system call.
//
//   0 no error, 100 destination does not exist, 101 file not found,
//   102 access denied (also a read-only file system, a full disk or quota),
//   103 not enough memory, 104 file in use, 105 invalid name,
//   106 any other failure (an I/O error, a cancelled copy, ...).
//
// A full disk and a spent quota keep 102, as the code for "cannot write
// here"; IsVolumeFull tells them apart for a caller that says so to the user.
// Pure functions, any thread.
#pragma once

namespace kavio::FileErrors {

enum Code : int {
    None = 0,
    DestinationMissing = 100,
    NotFound = 101,
    AccessDenied = 102,
    NoMemory = 103,
    InUse = 104,
    InvalidName = 105,
    Other = 106,
};

// The runtime code for an errno value (0 gives None).
int FromErrno(int err);

// True for ENOSPC and EDQUOT: the target's volume or the user's quota is full.
bool IsVolumeFull(int err);

} // namespace kavio::FileErrors
