// FileInfoRead: everything the file-information window shows of one item,
// read on a worker, so that the window itself never asks the item's disk (a
// disk that does not answer then keeps only the window's fields loading):
// whether the item is there, whether its extension is hidden and it is a
// link, the facts its permissions are weighed by, its comment, its metadata
// and its image properties (Read), then its icon (ReadIcon), which may take
// a decode and so comes second.
//
// Any thread. Both look at `stop` between their steps and end early when it
// is set (what they read then is of no use). A step of Read that raises ends
// the read there: `failed` is set, `reached` tells how far it came, and the
// error is not logged here (the window logs it). ReadIcon raises nothing.
#pragma once

#include "model/KavioFile.h"
#include "platform/files/NSWorkSpace.h"
#include "platform/files/Refusals.h"
#include "runtime/FolderItem.h"
#include "runtime/Picture.h"
#include "runtime/Variant.h"

#include <QtCore/QString>

#include <atomic>

namespace kavio::FileInfoRead {

// The steps, in the order they are read.
enum class Step { kNone, kItem, kComment, kMetadata, kImageProperties };

struct Facts {
    // The item read: the file's item (an alias's target when the file
    // resolves aliases), or the item given.
    FolderItem item;
    // It passed the basic file check; nothing more is read when it did not.
    bool exists = false;
    bool extensionVisible = true;
    bool alias = false;
    Refusals::ItemFacts permissions;
    QString comment;
    DictionaryRef metadata;        // never null once read
    DictionaryRef imageProperties; // null: no image that can be read
    Step reached = Step::kNone;    // the last step read whole
    bool failed = false;           // a step raised; the later ones were not read
};

// Reads the facts of `file`'s item or, without a file, of `item`.
Facts Read(const KavioFileRef& file, const FolderItem& item, const std::atomic<bool>& stop);

// The icon of an item that is there: a fresh thumbnail of a plain file,
// fitted into the icon's square, else null and the facts its desktop icon
// is drawn from (on the main thread, NSWorkSpace::iconImageFromFacts).
struct Icon {
    Picture thumbnail;
    CocoaLibMod::NSWorkSpace::IconFacts desktop;
};
// The side of the icon picture.
constexpr int kIconSide = 64;
// Made here, on the calling thread, through the thumbnail service's caches
// and makers, as the main thread made it before: the service's pool would
// queue it behind the folder's own thumbnails.
Icon ReadIcon(const FolderItem& item, const std::atomic<bool>& stop);

} // namespace kavio::FileInfoRead
