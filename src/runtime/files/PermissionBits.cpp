#include "runtime/files/PermissionBits.h"

#include <unistd.h>
#include <vector>

namespace kavio::PermissionBits {

namespace {

// The process's identity, read once: the test needs it for every item of a
// folder.
struct Credentials {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

const Credentials& Creds() {
    static const Credentials creds = [] {
        Credentials c{geteuid(), getegid(), {}};
        int n = getgroups(0, nullptr);
        if (n > 0) {
            c.groups.resize(size_t(n));
            n = getgroups(n, c.groups.data());
            c.groups.resize(n > 0 ? size_t(n) : 0);
        }
        return c;
    }();
    return creds;
}

} // namespace

bool Apply(uint32_t user, uint32_t mode, uint32_t uid, uint32_t gid) {
    const uint32_t group = user >> 3, others = user >> 6;
    const Credentials& c = Creds();
    if (c.uid == 0) return (mode & (user | group | others)) != 0;
    if (c.uid == uid) return (mode & user) != 0;
    bool inGroup = c.gid == gid;
    for (gid_t g : c.groups) inGroup = inGroup || g == gid;
    if (inGroup) return (mode & group) != 0;
    return (mode & others) != 0;
}

} // namespace kavio::PermissionBits
