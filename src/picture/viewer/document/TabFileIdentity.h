// TabFileIdentity: which file a picture-viewer tab's picture stands for on
// disk: the file as the picture was read from it, then as each save of ours
// left it (a save puts a new file in place, with a new inode). A save over
// the file checks, right before it writes, that this is still the file
// there; one that is not was replaced or rewritten by another program since.
//
// Shared by the tab's editable picture and its save tasks; any thread.
#pragma once

#include "runtime/files/FileIdentity.h"

#include <mutex>

namespace kavio {

class TabFileIdentity {
public:
    FileIdentity Get() const {
        std::lock_guard lock(mutex_);
        return identity_;
    }
    void Set(const FileIdentity& identity) {
        std::lock_guard lock(mutex_);
        identity_ = identity;
    }
    // True when `file` is still the noted file, and when no file was noted
    // (a picture read from no file: nothing to compare).
    bool StillAt(const FolderItem& file) const {
        const FileIdentity noted = Get();
        return !noted.exists || noted.StillAt(file);
    }

private:
    mutable std::mutex mutex_;
    FileIdentity identity_;
};

} // namespace kavio
