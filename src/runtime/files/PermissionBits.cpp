/*
 * Answers from mode bits and ids alone, without asking the kernel, by matching the item's owner
 * and group against a set of credentials.
 */
#include "runtime/files/PermissionBits.h"

#include <algorithm>
#include <unistd.h>

namespace kavio::PermissionBits {

bool Credentials::InGroup(uint32_t group) const {
    return gid == group || std::find(groups.begin(), groups.end(), group) != groups.end();
}

const Credentials& Current() {
    // Read once per thread: the test needs it for every item of a folder.
    thread_local const Credentials creds = [] {
        Credentials c{geteuid(), getegid(), {}};
        int n = getgroups(0, nullptr);
        if (n > 0) {
            std::vector<gid_t> groups(static_cast<size_t>(n));
            // A failure here makes n negative, so the loop below adds no groups.
            n = getgroups(n, groups.data());
            for (int i = 0; i < n; ++i) c.groups.push_back(groups[size_t(i)]);
        }
        return c;
    }();
    return creds;
}

bool Apply(uint32_t user, uint32_t mode, uint32_t uid, uint32_t gid, const Credentials& who) {
    const uint32_t group = user >> 3, others = user >> 6;
    if (who.IsSuperuser()) return (mode & (user | group | others)) != 0;
    // The first class that fits decides alone: with mode 0060 the owner may not write, though 0200
    // >> 3 = 0020 is set for the group.
    if (who.uid == uid) return (mode & user) != 0;
    if (who.InGroup(gid)) return (mode & group) != 0;
    return (mode & others) != 0;
}

} // namespace kavio::PermissionBits
