// Our own JPEG writer on libjpeg, for the opaque 32-bit pictures the program
// writes (RGB32: an opaque picture, or one drawn over white). It writes what
// Qt's writer writes of such a picture (baseline, 4:2:0, the standard
// Huffman tables, the quality as Qt maps it, the resolution in the JFIF
// header, the colour profile, the texts as comments), but encodes the rows
// in bands of whole MCU rows on the pixel pool at once and joins the bands
// with restart markers: each band's data is what one encoder writes after a
// restart, so the file decodes to exactly the pixels of a file written in
// one piece, and holds the same bytes whatever the number of threads (the
// bands' height follows from the picture's width alone). A picture of one
// band is written in one piece, as Qt writes it.
//
// Threads: any thread.
#pragma once

#include <QtCore/QIODevice>
#include <QtCore/QString>
#include <QtGui/QImage>

namespace kavio::imaging {

// Whether EncodeJpeg takes pictures of this format.
bool JpegEncoderTakes(QImage::Format format);

// The rows of one band: whole MCU rows (16 pixel rows), about a megapixel,
// and never more MCUs than a restart interval can count.
int JpegBandRows(int width);

// Writes `image` as JPEG to `device` at `quality` (0-100; -1: 75, as Qt).
// False with `error` set when the format is not taken or libjpeg or the
// device fails.
bool EncodeJpeg(const QImage& image, QIODevice* device, int quality, QString* error);

} // namespace kavio::imaging
