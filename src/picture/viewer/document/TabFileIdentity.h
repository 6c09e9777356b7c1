// TabFileIdentity: which file a picture-viewer tab's picture stands for on
// disk: the file as the picture was read from it, then as each save of ours
// left it (a save puts a new file in place, with a new inode). A save over
// the file checks, right before it writes, that this is still the file
// there; one that is not was replaced or rewritten by another program since.
//
// A rename or move of the file, or a label or comment given to it, gives it
// a new change time. One this program made (the tab followed it, or heard
// of the attribute: NoteMoved) is not a change: the next check
// takes that change time as the file's, provided all else (device, inode,
// size, modification time) is as noted.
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
        moved_ = false;
    }
    // This program moved or renamed the noted file.
    void NoteMoved() {
        std::lock_guard lock(mutex_);
        moved_ = true;
    }
    // True when `file` is still the noted file, and when no file was noted
    // (a picture read from no file: nothing to compare).
    bool StillAt(const FolderItem& file) {
        FileIdentity noted;
        bool moved;
        {
            std::lock_guard lock(mutex_);
            noted = identity_;
            moved = moved_;
        }
        if (!noted.exists) return true;
        const FileIdentity now = FileIdentity::Of(file);
        if (noted.SameAs(now)) return true;
        FileIdentity renamed = noted;
        renamed.changed = now.changed;
        if (!moved || !renamed.SameAs(now)) return false;
        std::lock_guard lock(mutex_);
        if (identity_ == noted) {
            identity_ = now;
            moved_ = false;
        }
        return true;
    }

private:
    mutable std::mutex mutex_;
    FileIdentity identity_;
    bool moved_ = false; // under mutex_
};

} // namespace kavio
