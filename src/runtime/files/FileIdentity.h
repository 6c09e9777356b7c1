// FileIdentity: which file stood at a path when the program read it, so that
// a later write over it, or a removal of it, can tell whether another
// program has replaced or rewritten it meanwhile.
//
// The identity is the device, the inode, the size, and the modification and
// change times to the nanosecond of the file reached through the path (links
// followed: a save through a link writes the link's target). A file replaced
// by another program has another inode; one rewritten in place has another
// size or modification time, and another change time even when its size is
// the same and its modification time was put back (the change time cannot be
// set). A change of its facts alone (permissions, attributes, labels) counts
// as a change too.
//
// Threads: any thread; a plain value.
#pragma once

#include "runtime/FolderItem.h"

namespace kavio {

struct FileIdentity {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t length = 0;
    FileTime modified;
    FileTime changed;

    // The identity of what `item` leads to now; !exists when nothing is there.
    static FileIdentity Of(const FolderItem& item);
    static FileIdentity FromStat(const FileStat& facts);

    // True when `now` is still this file, unchanged. A file that did not
    // exist when read is the same only when there is still nothing there.
    bool SameAs(const FileIdentity& now) const;
    // The same against what stands at `item` now.
    bool StillAt(const FolderItem& item) const { return SameAs(Of(item)); }

    bool operator==(const FileIdentity&) const = default;
};

} // namespace kavio
