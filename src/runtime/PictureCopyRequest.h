// PictureCopyRequest: a reduced copy of a picture asked for with its read
// (OSLib::OpenAsPictureWithCopy, PictureViewerMng::OpenPicture), made from
// the same decode: the zoomed copy a picture window draws from, and, while
// the decode runs, that copy as far as it has come.
//
// The functions are called on the threads that decode and reduce: they must
// read nothing shared and must not raise.
#pragma once

#include "runtime/Picture.h"

#include <QtCore/QSize>
#include <QtGui/QImage>
#include <QtGui/QRgb>

#include <functional>

namespace kavio {

struct PictureCopyRequest {
    // The copy's size for the picture's size (upright, as read); an empty
    // size, or one larger than the picture, asks for none.
    std::function<QSize(QSize picture)> size;
    // Optional: the copy as it grows, its rows not decoded yet in `pending`.
    std::function<void(const Picture& partial)> partial;
    QRgb pending = 0xff808080;
    // Optional: the copy once whole, with the orientation that turns it
    // upright (0 when the read did not look) and the picture's stored size;
    // called once, on the decoding thread. A copy made from the rows of the
    // decode comes as stored (not turned upright nor drawn over white); one
    // reduced from the read picture (formats read the general way) comes as
    // that picture is, upright (orientation 1) unless read as stored.
    std::function<void(const QImage& stored, int orientation, QSize storedSize)> whole;
};

} // namespace kavio
