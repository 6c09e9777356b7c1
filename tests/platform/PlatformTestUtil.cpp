/*
 * Changes inode flags through ioctl, reading them first so that the other flags keep their values.
 * The guard notes only flags it managed to set and clears them in reverse order.
 */
#include "PlatformTestUtil.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kavio::test {

bool SetInodeFlag(const FolderItem& f, int flag, bool on) {
    // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps a FIFO without a writer from
    // blocking the open.
    int fd = open(f.PathBytes().constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | flag) : (flags & ~flag);
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return ok;
}

FlagGuard::~FlagGuard() {
    for (auto it = set_.rbegin(); it != set_.rend(); ++it) SetInodeFlag(it->first, it->second, false);
}

bool FlagGuard::Set(const FolderItem& f, int flag) {
    if (!SetInodeFlag(f, flag, true)) return false;
    set_.emplace_back(f, flag);
    return true;
}

} // namespace kavio::test
