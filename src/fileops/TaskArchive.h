// How the file tasks store a file item in their archives: as the text of its
// native path, and back. A path whose bytes are no UTF-8 has no such text; it
// is stored as its "file:" URL instead (percent escapes keep every byte), so
// the same item always comes back.
// Pure functions; any thread.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/Variant.h"

namespace kavio::TaskArchive {

Variant PathValue(const FolderItem& item);
// Nil for a value that holds no path text.
FolderItem ItemFromValue(const Variant& value);

} // namespace kavio::TaskArchive
