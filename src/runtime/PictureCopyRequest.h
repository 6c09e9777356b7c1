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
};

} // namespace kavio
