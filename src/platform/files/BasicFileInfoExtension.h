// BasicFileInfo's extension flag: whether an item's name extension is shown.
// Linux keeps no such flag: this program keeps it in the extended attribute
// "user.kavio.hidden-extension" ("1" when hidden, absent when shown), which
// only it reads. Implemented with the rest of BasicFileInfo; declared apart
// because few callers need it.
#pragma once

#include "runtime/FolderItem.h"

namespace kavio::BasicFileInfo {

// True (shown) unless the attribute says hidden; also for a nil or missing
// item and wherever the attribute cannot be read.
bool FInfo_GetExtensionVisible(const FolderItem& item);
// Sets the flag. False, and logged, when the file system refuses; a nil or
// missing item is left alone (False).
bool FInfo_SetExtensionVisible(const FolderItem& item, bool visible);

} // namespace kavio::BasicFileInfo
