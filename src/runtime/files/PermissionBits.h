// PermissionBits: whether an item's permission bits (its mode, owner and
// group) let this process read or write it.
//
// The superuser passes every check of the kernel, but an item that nobody
// may write (or read) is still treated as locked (or unreadable) for it, as
// the user marked it so.
//
// Threads: any thread (the process's identity is read once).
#pragma once

#include <cstdint>

namespace kavio::PermissionBits {

// `user` is the owner's bit of the permission asked for (S_IRUSR, S_IWUSR);
// the group's and the others' are found below it.
bool Apply(uint32_t user, uint32_t mode, uint32_t uid, uint32_t gid);

inline bool MayRead(uint32_t mode, uint32_t uid, uint32_t gid) { return Apply(0400, mode, uid, gid); }
inline bool MayWrite(uint32_t mode, uint32_t uid, uint32_t gid) { return Apply(0200, mode, uid, gid); }

} // namespace kavio::PermissionBits
