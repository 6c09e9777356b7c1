// Picture helpers shared by patterns, frames and the style lookup: opening a
// theme picture, new pictures from the picture factory, and grey-scale masks
// (black opaque, white fully transparent) turned into alpha.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/Picture.h"

#include <QtCore/QPoint>
#include <QtGui/QImage>

namespace kavio::StylePictures {

// The picture of an existing file, aliases resolved; Nil when the item is
// nil, missing, or does not open as a picture. Parts with alpha come out
// drawn over white: a theme picture's transparency comes from its mask file.
Picture Open(const FolderItem& item);

// A new opaque white picture of width × height from the picture factory
// (32 bits, 72 dpi). Raises its error ("Cant create new picture: ...").
Picture NewPicture(int64_t width, int64_t height);

// Sets the alpha of `image`'s pixels from the grey mask laid with its
// top-left pixel at `at`: alpha = 255 - grey. Pixels the mask does not cover
// keep their alpha; the mask is cut off at the image's border. The colour of
// a pixel is kept (premultiplied again with its new alpha).
void SetAlphaFromMask(QImage& image, const QImage& mask, QPoint at = QPoint(0, 0));

// The image scaled to exactly width × height (smoothly); the image itself
// when it already has that size.
QImage ScaledTo(const QImage& image, int width, int height);

} // namespace kavio::StylePictures
