// PictureSource: the file a picture was read from, and how it was read. A
// picture written in an edited or new form is given its source so that what
// the file held beside its pixels (EXIF, XMP, IPTC, the colour profile)
// travels to the file written; see platform/imaging/ImageMetadata.h.
//
// How it was read tells whether the pixels are upright: a picture read
// upright by the file's EXIF orientation is written with Orientation 1, one
// read as stored keeps the orientation its file says.
//
// What the file held may be kept in memory from the time the picture was
// read (`kept`, made by imaging::KeepMetadata): every write then carries
// that, even once the file is gone, moved or replaced by another program.
// Without it a write reads the metadata from `file` as it is then.
//
// A plain value; any thread.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/PictureFileReading.h"

#include <memory>
#include <utility>

namespace kavio {

// A source file's metadata held in memory; only the imaging code that made
// it reads it.
class KeptPictureMetadata {
public:
    virtual ~KeptPictureMetadata() = default;
};

struct PictureSource {
    PictureSource(FolderItem file = {}, PictureFileReading reading = PictureFileReading::Upright,
                  std::shared_ptr<const KeptPictureMetadata> kept = {})
        : file(std::move(file)), reading(reading), kept(std::move(kept)) {}

    FolderItem file; // nil: a picture of no file (a new one, the clipboard's)
    PictureFileReading reading;
    std::shared_ptr<const KeptPictureMetadata> kept; // null: read from `file` when written

    bool IsNull() const { return file.IsNull() && !kept; }
};

} // namespace kavio
