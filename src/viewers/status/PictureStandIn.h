// The first view of a large picture: the file decoded reduced to the size it
// takes at the zoom that fits a view (a JPEG by libjpeg's DCT scaling at
// 1/2, 1/4 or 1/8, a PNG reduced by area as its rows arrive), shown while
// the full decode runs. Turned upright by the file's EXIF orientation
// unless pictures are read as stored (PictureViewerSettings), as the full
// picture is.
//
// Any thread. Never raises: no stand-in (null picture) when the picture
// fits the view at 100 % or has fewer than kStandInMinPixels (its full
// decode takes some tens of milliseconds at most, less than showing it in
// two steps would save), when the file is neither a JPEG nor a PNG, or on
// any error; the caller then reads the full picture alone.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/Picture.h"

#include <QtCore/QSize>

#include <cstdint>

namespace kavio {

inline constexpr int64_t kStandInMinPixels = 4'000'000;

struct PictureStandIn {
    Picture picture;
    QSize fullSize; // the full picture's size, turned as it is shown
};

// What a stand-in is to be, from the file's header alone: null when there
// is to be none (see above). Lets the full read start before the stand-in
// is decoded.
struct PictureStandInPlan {
    FolderItem item;
    QSize wanted;   // the size to decode to, as stored
    QSize stored;   // the file's size, as stored
    QSize fullSize; // the full picture's size, turned as it is shown
    int orientation = 1;
    bool IsNull() const { return wanted.isEmpty(); }
};

PictureStandInPlan PlanPictureStandIn(const FolderItem& item, QSize view);
PictureStandIn ReadPictureStandIn(const PictureStandInPlan& plan);
PictureStandIn ReadPictureStandIn(const FolderItem& item, QSize view);

} // namespace kavio
