// What a picture tab knows of a picture before it is read: its size as shown,
// from the file's header. It is learnt off the main thread (the tab's read
// learns it first, on its worker, and a tab not shown asks a worker for it),
// so that a disk that answers slowly holds no window: the main thread only
// keeps the answer.
//
// Any thread. Never raises: a null plan when the file's header cannot be
// read.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QSize>

namespace kavio {

// What the read of a picture is to be, from the file's header alone.
struct PictureReadPlan {
    QSize fullSize; // the picture's size, turned as it is shown
    bool IsNull() const { return fullSize.isEmpty(); }
};

// `asStored`: pictures are read as stored, their orientation not applied.
PictureReadPlan PlanPictureRead(const FolderItem& item, bool asStored);

} // namespace kavio
