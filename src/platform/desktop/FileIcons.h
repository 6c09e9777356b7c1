// File icons from the desktop's icon theme, chosen by MIME type, with the
// icons bundled in Qt as the fallback where the theme has none.
//
// Choosing an icon asks the file system (the item's kind, its content's
// MIME type); drawing it asks only the theme. So a window that must not
// wait on a slow disk reads the facts on a worker (IconFactsForFile, any
// thread) and makes the icon from them on the main thread (IconFromFacts).
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QStringList>
#include <QtGui/QIcon>

namespace kavio::desktop {

// The theme icon names to try for an item, best first: its MIME type's icon,
// the type's generic icon, then "folder" or "text-x-generic"/"unknown".
// Folders are "inode/directory", links "inode/symlink" when they lead nowhere.
QStringList IconNamesForFile(const FolderItem& item);

// What an item's icon is chosen by: the names above, and whether the item
// is (or leads to) a folder and is a link, for the bundled fallback.
struct IconFacts {
    QStringList names;
    bool folder = false;
    bool alias = false;
    bool operator==(const IconFacts&) const = default;
};
// Read now from the file system; any thread.
IconFacts IconFactsForFile(const FolderItem& item);
// From what is already known of an item (its name, whether it is a folder or
// a link), asking the file system nothing: the type by the name alone. What
// a window shows until the facts read on a worker come. Any thread.
IconFacts IconFactsOfKnown(const FolderItem& item, bool folder, bool alias);
// The first theme icon of the names, else a bundled one (folder, file,
// link). Never null. Asks no file of the user's. Main thread only (QIcon).
QIcon IconFromFacts(const IconFacts& facts);

// The item's icon: IconFromFacts of its facts read now. Main thread only.
QIcon IconForFile(const FolderItem& item);

} // namespace kavio::desktop
