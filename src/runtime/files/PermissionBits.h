// PermissionBits: whether an item's permission bits (its mode, owner and
// group) let a user read or write it.
//
// The superuser passes every check of the kernel, but an item that nobody
// may write (or read) is still treated as locked (or unreadable) for it, as
// the user marked it so.
//
// Threads: any thread. The calling thread's identity is read once per
// thread (a thread that changed its own credentials, as tests do, answers
// for its new ones).
#pragma once

#include <cstdint>
#include <vector>

namespace kavio::PermissionBits {

// Who asks: a user, its group and its other groups.
struct Credentials {
    uint32_t uid = 0;
    uint32_t gid = 0;
    std::vector<uint32_t> groups;
    bool IsSuperuser() const { return uid == 0; }
    bool InGroup(uint32_t group) const;
};

// The calling thread's credentials.
const Credentials& Current();

// `user` is the owner's bit of the permission asked for (S_IRUSR, S_IWUSR,
// S_IXUSR); the group's and the others' are found below it.
bool Apply(uint32_t user, uint32_t mode, uint32_t uid, uint32_t gid, const Credentials& who);
inline bool Apply(uint32_t user, uint32_t mode, uint32_t uid, uint32_t gid) {
    return Apply(user, mode, uid, gid, Current());
}

inline bool MayRead(uint32_t mode, uint32_t uid, uint32_t gid) { return Apply(0400, mode, uid, gid); }
inline bool MayWrite(uint32_t mode, uint32_t uid, uint32_t gid) { return Apply(0200, mode, uid, gid); }

} // namespace kavio::PermissionBits
