// How a picture tab reads a picture not read yet. A picture of at least
// kBackgroundReadMinPixels is read on a worker, so that the window answers
// while it is decoded; a smaller one is read at once (some tens of
// milliseconds at most). Read on a worker, the picture comes with the
// zoomed copy the view draws from, reduced from its rows as they arrive, and
// that copy is shown as it grows (PictureViewerMng's OpenPicture with a
// copy): the picture is decoded once.
//
// Any thread. Never raises: a null plan when the file's header cannot be
// read (the caller reads the picture at once, which reports the fault).
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QSize>

#include <cstdint>

namespace kavio {

inline constexpr int64_t kBackgroundReadMinPixels = 1'000'000;

// What the read of a picture is to be, from the file's header alone.
struct PictureReadPlan {
    QSize fullSize;          // the picture's size, turned as it is shown
    bool background = false; // read on a worker
    bool IsNull() const { return fullSize.isEmpty(); }
};

PictureReadPlan PlanPictureRead(const FolderItem& item);

} // namespace kavio
