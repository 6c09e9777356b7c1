// GridHeadLine: the text of the thumbnail grid's headline, which names the
// folder's sort field and the values of the first and last visible items
// while the folder does not fit on one screen:
//   "<caption> : <first> - <last>", or "<caption> : <value>" when the two
//   are equal ignoring case; the last visible number may lie past the
//   folder's end, its value is then empty and the text ends in " - ".
// Captions and values by sort key (0 counts as the name):
//   name       MC.Name, the item's name (not the display name)
//   extension  MC.Extension, the name's extension
//   size       MC.FileSize, the length as a size text ("####")
//   created    MC.CreationDate, the date in the short format
//   modified   MC.ModificationDate, likewise
//   path       MC.Path, the shell path
//   label      MC.Label, the label's name
// Names and paths are cut to their first 24 characters. Any other key, an
// empty folder, a folder that fits, or two empty values give no headline.
//
// Text takes the items' facts as their folder's listing saw them (the label
// alone is read from the item); Value reads the item's. Main thread, like
// the panel.
#pragma once

#include "core/geometry/Coordinates.h"
#include "model/KavioFolder.h"
#include "model/KavioFolderSortKey.h"
#include "runtime/FolderItem.h"

#include <QtCore/QString>

namespace kavio::GridHeadLine {

inline constexpr int kValueLength = 24;

// The headline for the folder and the visible range (start, count).
QString Text(KavioFolder& folder, const Coordinates::sRange& range);
// The caption of a sort key; empty for a key without one.
QString Caption(KavioFolderMng::KavioFolderSortKey key);
// The value of an item under a sort key; empty for a nil item or a key
// without caption.
QString Value(KavioFolderMng::KavioFolderSortKey key, const FolderItem& item);

} // namespace kavio::GridHeadLine
