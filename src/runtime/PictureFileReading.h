// PictureFileReading: the two ways a picture file is read (OSLib's readers):
// turned upright by the file's EXIF orientation, or as stored, orientation
// left as it is. Either keeps the file's transparency (OSLib::OpenAsPicture).
// A picture read one way is read again the same way (a picture tab's undo
// steps).
#pragma once

namespace kavio {

enum class PictureFileReading { Upright, AsStored };

} // namespace kavio
