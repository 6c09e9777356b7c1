// How the file tasks store a file item in their archives: as the text of its
// native path, and back: a String that keeps the path's exact bytes, so a
// name that is no UTF-8 comes back as the same item too.
// Pure functions; any thread.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/Variant.h"

namespace kavio::TaskArchive {

Variant PathValue(const FolderItem& item);
// Nil for a value that holds no path text.
FolderItem ItemFromValue(const Variant& value);

} // namespace kavio::TaskArchive
