// How a picture tab reads a picture not read yet. A picture of at least
// kBackgroundReadMinPixels is read on a worker, so that the window answers
// while it is decoded; a smaller one is read at once (some tens of
// milliseconds at most). A large JPEG that does not fit the view at 100 %
// is first shown from a reduced read (libjpeg's DCT scaling at 1/2, 1/4 or
// 1/8, the smallest that still covers the size it takes at the zoom that
// fits), made on a worker of its own while the picture itself is decoded;
// any other picture is shown once decoded, with the zoomed copy the view
// draws from made from its rows as they arrive (PictureViewerMng's
// OpenPicture with a copy). Turned upright by the file's EXIF orientation
// unless pictures are read as stored (PictureViewerSettings), as the full
// picture is.
//
// Any thread. Never raises: a null plan when the file's header cannot be
// read (the caller reads the picture at once, which reports the fault); no
// stand-in (null picture) on any error reading it.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/Picture.h"

#include <QtCore/QSize>

#include <cstdint>

namespace kavio {

inline constexpr int64_t kBackgroundReadMinPixels = 1'000'000;
inline constexpr int64_t kStandInMinPixels = 4'000'000;

// What the read of a picture is to be, from the file's header alone.
struct PictureReadPlan {
    FolderItem item;
    QSize fullSize;   // the picture's size, turned as it is shown
    bool background = false; // read on a worker
    QSize standIn;    // the size the stand-in covers, as stored; empty: none
    int orientation = 1;
    bool IsNull() const { return fullSize.isEmpty(); }
};

PictureReadPlan PlanPictureRead(const FolderItem& item, QSize view);

struct PictureStandIn {
    Picture picture;
    QSize fullSize; // the full picture's size, turned as it is shown
};

// The stand-in of a plan that wants one: the JPEG decoded reduced.
PictureStandIn ReadPictureStandIn(const PictureReadPlan& plan);

} // namespace kavio
