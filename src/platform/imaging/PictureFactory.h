// The factory of new pictures: a picture of exactly width × height pixels at
// a bit depth, at 72 × scale dots per inch. The picture-editing engine names
// it MPicMng::NewMPicture; the image readers here use it directly.
#pragma once

#include "runtime/Picture.h"

#include <cstdint>

namespace kavio::imaging {

// Raises ErrMng::KavioException (error number 0, the runtime's exception as
// its cause) with "Cant create new picture: Width=<w>,Height=<h>,Depth=<d>"
// when the picture cannot be made.
Picture NewPicture(int64_t width, int64_t height, int64_t depth, int64_t hScale, int64_t vScale);

// A 32-bit picture at 72 dots per inch for an edit that writes every one of
// its pixels (a reflection, a quarter turn): its pixels are not cleared
// first, so that the edit's own pass, spread over the pixel pool's threads,
// is the only pass over its memory. With `hasAlpha` it counts as a picture
// with an alpha channel (the edit copies a transparent picture's pixels,
// alpha included). Raises as NewPicture.
Picture NewPictureToFill(int64_t width, int64_t height, bool hasAlpha = false);

// A 32-bit picture at 72 dots per inch for an edit's result drawn from
// `source`: white and opaque for an opaque source (or none), fully
// transparent and with an alpha channel for a source that has one, so that
// what is drawn into it keeps the source's transparency. Raises as
// NewPicture.
Picture NewPictureLike(const Picture& source, int64_t width, int64_t height);

// Whether the picture has an alpha channel and a pixel that is not fully
// opaque: what drawing it over white, or over itself, would change.
bool ShowsTransparency(const Picture& picture);

} // namespace kavio::imaging
