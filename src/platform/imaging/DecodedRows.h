// DecodedRows: a picture file decoded whole by a decoder that hands over its
// rows as they arrive (JpegEighth.h's DecodeJpegRows, PngReduced.h's
// DecodePngRows), so that another thread can work on the rows already there
// while the rest is decoded; and, built on them, the first image of a file
// together with a reduced copy of it made from that one decode.
//
// Any thread; each call has its own decoder. Never raises.
#pragma once

#include "platform/imaging/ImageFile.h"

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <functional>

namespace kavio::imaging {

// Where a decoder writes the rows of its picture, one after another from the
// top.
struct RowTarget {
    uchar* bits = nullptr; // row y starts at bits + y * stride
    qsizetype stride = 0;
};

class RowSink {
public:
    virtual ~RowSink() = default;
    // Once, when the header was read: where the rows of a picture of `stored`
    // pixels in `format` go. A null target ends the decode as failed.
    virtual RowTarget Begin(QSize stored, QImage::Format format) = 0;
    // Rows 0 to rows - 1 are written and stay as they are.
    virtual void Arrived(int rows) = 0;
};

enum class RowDecode {
    kNotTaken, // not a file of the kinds the decoder takes: nothing was decoded
    kFailed,   // taken, but the decode failed before its first row (`error` tells why)
    kDone,     // every row written
    // Taken, but the data broke off or went wrong part-way (a file cut
    // short, damaged data; `error` tells why): every row written, those the
    // decoder could not read as filler (kFillerColour, or libjpeg's own).
    kDamaged,
};

// The colour of the rows a damaged file could not give.
inline constexpr QRgb kFillerColour = 0xff808080;
// Fills the rows `from` to the last of a picture of `stored` pixels
// (32 bits a pixel) with kFillerColour.
void FillRowsFrom(const RowTarget& target, QSize stored, int from);

struct DecodedWithCopy {
    DecodedImage decoded; // as DecodeFirstImage gives it (the same pixels)
    QImage copy;          // ARGB32 premultiplied at the size asked, or null
};

// The copy as far as the decode has come, its rows not reached yet in
// `pending` (an opaque colour): handed to `arrived` on the thread that makes
// the copy once its first eighth of rows is complete, then each time a
// further eighth is, but no sooner than 40 ms after the one before (at most
// seven; never whole).
struct PartialCopies {
    QRgb pending = 0xff808080;
    std::function<void(const QImage& partial)> arrived;
};

// The first image of `file` as DecodeFirstImage(file) decodes it, and, when
// `copySize` answers a size no larger than the stored one for the stored
// size, a copy of it reduced to that size by area (AreaRowReducer) made on a
// thread of its own from the rows as the decoder hands them over, so that it
// is ready as soon as the decode ends. A JPEG (grey, RGB or YCbCr) and a PNG
// (8 bits a component or fewer, not interlaced) are decoded that way, with
// the pixels Qt's reader gives; any other file, and one of those whose
// decode fails, is read by DecodeFirstImage and comes without a copy (the
// caller reduces the decoded picture). A JPEG or PNG whose data broke off
// part-way comes with the rows that could be read, the others filler, and
// `damaged` set. Without `copySize` no copy is made. With `partial`, the
// copy is also handed over as it grows (see PartialCopies).
DecodedWithCopy DecodeFirstImageWithCopy(const FolderItem& file, const std::function<QSize(QSize stored)>& copySize,
                                         const PartialCopies& partial = {});

} // namespace kavio::imaging
