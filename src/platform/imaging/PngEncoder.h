// Our own PNG writer on libpng, for the 32-bit pictures the program makes
// (RGB32, ARGB32 and premultiplied ARGB32). It writes what Qt's writer
// writes of such a picture (its resolution, offset, colour profile and
// texts; the profile byte for byte, also one that libpng knows as faulty,
// such as the common 1998 sRGB profile) but picks the compression itself: the default is zlib level 3 with
// adaptive row filters, which on photographs gives a file no larger than
// level 6 does in well under half the time. An explicit quality maps as Qt
// maps it (100: stored, no compression, and then no row filters either).
//
// Threads: any thread.
#pragma once

#include <QtCore/QIODevice>
#include <QtCore/QString>
#include <QtGui/QImage>

namespace kavio::imaging {

// Whether EncodePng takes pictures of this format.
bool PngEncoderTakes(QImage::Format format);

// The zlib level a quality of 0-100 (or -1, the default) is written with.
int PngCompressionLevel(int quality);

// Writes `image` as PNG to `device`: RGB32 without an alpha channel, the
// ARGB32 formats with one (straight, not premultiplied, as PNG stores it).
// False with `error` set when the format is not taken or libpng or the
// device fails.
bool EncodePng(const QImage& image, QIODevice* device, int quality, QString* error);

} // namespace kavio::imaging
