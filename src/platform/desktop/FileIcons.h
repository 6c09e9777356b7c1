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

// The item's icon: the first theme icon of IconNamesForFile, else a bundled
// one (folder, file, link). Never null. Main thread only (QIcon).
QIcon IconForFile(const FolderItem& item);

} // namespace kavio::desktop
