// VisibleChildren: the children a folder tree shows, listed the cheap way. One
// pass of readdir keeps the entries whose names do not start with "." and,
// unless files are wanted, only the folders; the kind comes from the
// directory entry where the file system records it, else from one query of
// the entry (statx relative to the open folder). Nothing else is read, so a
// folder of a hundred thousand files and a few sub-folders costs one readdir
// and the sort of the few folders.
//
// Links are never followed: a link to a folder is a link (not a folder). The
// folder itself must not be a link either (it is opened without following).
//
// Any thread. A missing, unreadable or non-folder item gives an empty list;
// an entry that vanished between the listing and its query is left out.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QList>

namespace kavio::BasicFileInfo {

struct VisibleChild {
    FolderItem item;
    bool isFolder = false; // a real directory
    bool isAlias = false;  // a symbolic link
};

// The visible children in NameComp order; folders only unless withFiles.
QList<VisibleChild> FInfo_GetVisibleChildren(const FolderItem& folder, bool withFiles);

} // namespace kavio::BasicFileInfo
