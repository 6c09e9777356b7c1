// PictureFileReading: the two ways a picture file is read (OSLib's readers):
// turned upright by the file's EXIF orientation with transparent parts drawn
// over white, or as stored, orientation and transparency left as they are.
// A picture read one way is read again the same way (a picture tab's undo
// steps).
#pragma once

namespace kavio {

enum class PictureFileReading { Upright, AsStored };

} // namespace kavio
