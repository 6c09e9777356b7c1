// AreaReduce: a picture made smaller by area averaging: every pixel of the
// result is the mean of the part of the source it covers, each source pixel
// weighted by how much of it lies in that part. The averages are taken on
// the premultiplied components, so transparent pixels add no colour.
//
// The rows of the result are shared out over the pixel pool (PixelPool.h);
// each row is computed from the source alone, so the bytes do not depend on
// the tiling or the number of threads.
//
// Any thread. Never raises for a valid size: a null source or an empty size
// gives a null image.
#pragma once

#include <QtCore/QSize>
#include <QtGui/QImage>

namespace kavio::imaging {

// `source` at `size` (ARGB32 premultiplied). Meant for reductions; a side
// larger than the source's repeats source pixels.
QImage AreaReduce(const QImage& source, QSize size);

} // namespace kavio::imaging
