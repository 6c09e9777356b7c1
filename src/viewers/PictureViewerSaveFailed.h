// What follows a save of a picture tab that wrote nothing for a reason the
// user must hear (SaveEnd): a file changed on disk since it was read asks
// Save As, Cancel or Overwrite; a write that failed, or a format that
// cannot be written, is told by its true reason and leads to Save As (when
// the save may fall back to it). Either way the user learns why nothing was
// written, and `ended` learns the end of whatever followed.
//
// Main thread (modal questions).
#pragma once

#include "picture/viewer/document/SaveEnd.h"
#include "viewers/PictureViewerMng.h"

namespace kavio::PictureViewerMng {

// The Failed handler of the tab's save over its file: true when it took the
// save over (ended is then called by what followed, or here with the nil
// item), false when nothing follows (the user cancelled, or the tab is
// gone): the caller's ended then learns the nil item.
bool LeadOnAfterFailedSave(const std::weak_ptr<PictureViewerStatus>& tab, bool fallBackToSaveAs,
                           const SaveEnd& end, const SaveEnded& ended);

} // namespace kavio::PictureViewerMng
