// Small JPEG pictures fast: a JPEG decoded at an eighth of its size, which
// costs far less than a full decode and is all a thumbnail needs when the
// picture is at least eight times the thumbnail. A progressive JPEG is
// decoded from its first (DC) scans alone: the rest of the file, most of its
// bytes and nearly all of the decoding work, is never read. The only file
// that talks to libjpeg.
//
// Any thread; each call has its own decoder and a per-thread scratch buffer.
// Never raises: every refusal or error gives a null image, and the caller
// decodes the file another way.
#pragma once

#include <QtCore/QByteArray>
#include <QtGui/QImage>

namespace kavio::imaging {

// The picture of the JPEG file at `path` (the file system's bytes), as stored
// (no EXIF orientation applied), scaled to fit a box of `box` × `box` pixels,
// aspect kept. Null when the file is not a JPEG, when an eighth of it would be
// smaller than `box` on its longer side, when its colours are not grey, RGB
// or YCbCr, when it is larger than a picture may be, or on any decoding error.
QImage DecodeJpegEighth(const QByteArray& path, int box);

} // namespace kavio::imaging
