// PictureViewerMng: the picture viewers' module. Here: reading a picture
// file for a picture tab.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/Picture.h"

namespace kavio::PictureViewerMng {

// The picture in the file: upright by its EXIF orientation (the platform
// reader), or as stored when PictureViewerSettings::ShouldUseDefaultOpenAsPicture
// says so (read at each call). nullptr when the file is missing or cannot be
// read (logged). Raises NilObjectException for the nil item, and what the
// reader raises (a picture too large to make). Any thread; no lock.
Picture OpenPicture(const FolderItem& item);

} // namespace kavio::PictureViewerMng
