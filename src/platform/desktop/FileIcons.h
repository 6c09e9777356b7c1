// File icons from the desktop's icon theme, chosen by MIME type, with the
// icons bundled in Qt as the fallback where the theme has none.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QStringList>
#include <QtGui/QIcon>

namespace kavio::desktop {

// The theme icon names to try for an item, best first: its MIME type's icon,
// the type's generic icon, then "folder" or "text-x-generic"/"unknown".
// Folders are "inode/directory", links "inode/symlink" when they lead nowhere.
QStringList IconNamesForFile(const FolderItem& item);

// What an item's icon is chosen by, asked of the disk (its kind, its link,
// its content's MIME type): any thread, so that the main thread, which
// alone may make the icon, does not wait for a slow disk.
struct FileIconFacts {
    QStringList names; // IconNamesForFile
    bool folder = false;
    bool link = false;
};
FileIconFacts IconFactsOf(const FolderItem& item);

// The icon the facts choose: the first theme icon of their names, else a
// bundled one (folder, file, link). Never null. Main thread only (QIcon);
// no call on the item's disk.
QIcon IconFromFacts(const FileIconFacts& facts);

// The item's icon: IconFromFacts(IconFactsOf(item)). Main thread only.
QIcon IconForFile(const FolderItem& item);

} // namespace kavio::desktop
