// PicUtil: scaling a picture into a new picture, by its longer side or into
// a box. Stateless; runs on the caller's thread, any thread (pictures are
// worked on as QImage only). A picture being scaled must not be changed by
// another thread meanwhile. The new pictures come from the picture factory
// (MPicMng), 32 bits at 72 dpi; the source is drawn with smooth
// (area-averaging) scaling.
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

// A width × height picture holding the source. Without keepAspect the source
// is stretched over the whole box (opaque). With it, k = min(width ÷ source
// width, height ÷ source height, maxScale) in single precision, the margins
// x = trunc((width − source width × k) × 0.5) and y likewise, the source
// drawn over white into (x, y, width − 2x, height − 2y), which is opaque;
// the rest of the box is transparent.
Picture PicUtil_ResizePicture(const Picture& source, int64_t width, int64_t height, bool keepAspect, float maxScale);

} // namespace kavio::PicUtil
