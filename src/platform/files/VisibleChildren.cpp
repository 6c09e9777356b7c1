#include "platform/files/VisibleChildren.h"

#include "platform/files/NameSort.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavio::BasicFileInfo {

namespace {

// The kind of one entry: from d_type, else asked once. False when it is gone.
bool VisibleChildrenKindOf(int dirfd, const struct dirent* ent, VisibleChild& child) {
    switch (ent->d_type) {
    case DT_DIR:
        child.isFolder = true;
        return true;
    case DT_LNK:
        child.isAlias = true;
        return true;
    case DT_UNKNOWN: {
        const FileStat facts = FolderItem::StatAt(dirfd, ent->d_name, StatLinks::Keep);
        child.isFolder = facts.isFolder;
        child.isAlias = facts.isAlias;
        return facts.exists;
    }
    default:
        return true;
    }
}

} // namespace

QList<VisibleChild> FInfo_GetVisibleChildren(const FolderItem& folder, bool withFiles) {
    if (folder.IsNull()) return {};
    const int fd = open(folder.PathBytes().constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return {};
    }
    QList<VisibleChild> kept;
    while (const struct dirent* ent = readdir(dir)) {
        if (ent->d_name[0] == '.') continue; // ".", ".." and every invisible name
        // Only an entry that may be kept is asked for its kind.
        if (!withFiles && ent->d_type != DT_DIR && ent->d_type != DT_UNKNOWN) continue;
        VisibleChild child;
        if (!VisibleChildrenKindOf(fd, ent, child)) continue;
        if (!withFiles && !child.isFolder) continue;
        child.item = folder.ChildBytes(QByteArray(ent->d_name));
        kept.append(child);
    }
    closedir(dir);
    return SortedByName(kept, [](const VisibleChild& c) -> const FolderItem& { return c.item; });
}

} // namespace kavio::BasicFileInfo
