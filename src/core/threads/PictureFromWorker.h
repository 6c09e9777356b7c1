// PictureFromWorker: a picture read on a detached thread of its own (at the
// caller's level: the user waits for it), for a window that shows at once
// and fills the picture in when it comes (PictureLater). The read must own
// what it uses; an exception out of it is logged under `sender` and the
// picture comes as nil. A quit never waits for the thread (a disk may hold
// it); its late answer is dropped once nobody holds the PictureLater.
//
// Main thread.
#pragma once

#include "runtime/PictureLater.h"

#include <QtCore/QString>
#include <functional>

namespace kavio {

PictureLaterRef PictureFromWorker(const QString& sender, std::function<Picture()> read);

// For a caller that cannot go on without it: waits in an event loop that
// keeps painting until it came; false when the application began to quit
// first.
bool WaitForPicture(const PictureLaterRef& picture);

} // namespace kavio
