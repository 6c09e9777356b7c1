// PageCount: how many pages (images, frames) a picture file holds, read from
// its header alone, so that a command that keeps only the first can say so
// before it writes anything.
//
// Threads: any thread; it reads the file (never on the main thread for a
// file that may block).
#pragma once

#include "runtime/FolderItem.h"

namespace kavio::imaging {

// The number of images the file's reader finds (a multi-page TIFF: its
// pages); 1 for a picture of one image or a reader that cannot count; 0 when
// the file cannot be opened or is no picture a reader knows. Only plain
// files are read.
int PageCount(const FolderItem& file);

} // namespace kavio::imaging
