// PicUtil: scaling a picture into a new picture. Stateless; runs on the
// caller's thread, any thread (pictures are worked on as QImage only). A
// picture being scaled must not be changed by another thread meanwhile.
//
// Failures of the picture factory (a size it refuses) reach the caller as
// the factory raises them; a nullptr picture is no error and gives nullptr.
#pragma once

#include "runtime/Picture.h"

#include <cstdint>

namespace kavio::PicUtil {

// A new 32-bit picture (72 dpi, opaque white under the drawing) whose longer
// side is `longSide` pixels and whose other side is scaled in proportion,
// rounded to the nearest pixel (halves up) and never below 1; the whole
// source is drawn stretched into it. Smaller pictures are enlarged.
Picture PicUtil_ResizePictureWithLongSide(const Picture& picture, int64_t longSide);

} // namespace kavio::PicUtil
