// PictureSource: the file a picture was read from, and how it was read. A
// picture written in an edited or new form is given its source so that what
// the file held beside its pixels (EXIF, XMP, IPTC, the colour profile)
// travels to the file written; see platform/imaging/ImageMetadata.h.
//
// How it was read tells whether the pixels are upright: a picture read
// upright by the file's EXIF orientation is written with Orientation 1, one
// read as stored keeps the orientation its file says.
//
// A plain value; any thread.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/PictureFileReading.h"

namespace kavio {

struct PictureSource {
    FolderItem file; // nil: a picture of no file (a new one, the clipboard's)
    PictureFileReading reading = PictureFileReading::Upright;

    bool IsNull() const { return file.IsNull(); }
};

} // namespace kavio
