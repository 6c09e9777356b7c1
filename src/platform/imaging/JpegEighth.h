// Small JPEG pictures fast: a JPEG decoded at an eighth of its size (or a
// half or a quarter, for a first view), which
// costs far less than a full decode and is all a thumbnail needs when the
// picture is at least eight times the thumbnail. A progressive JPEG is
// decoded from its first (DC) scans alone: the rest of the file, most of its
// bytes and nearly all of the decoding work, is never read. Also a JPEG
// decoded whole with its rows handed over as they arrive (DecodeJpegRows).
// The only file that talks to libjpeg.
//
// Any thread; each call has its own decoder and a per-thread scratch buffer.
// Never raises: every refusal or error gives a null image (or says so), and
// the caller decodes the file another way.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

namespace kavio::imaging {

class RowSink;
enum class RowDecode;

// The picture of the JPEG file at `path` (the file system's bytes), as stored
// (no EXIF orientation applied), scaled to fit a box of `box` × `box` pixels,
// aspect kept. Null when the file is not a JPEG, when an eighth of it would be
// smaller than `box` on its longer side, when its colours are not grey, RGB
// or YCbCr, when it is larger than a picture may be, or on any decoding error.
QImage DecodeJpegEighth(const QByteArray& path, int box);

// The reduction, 8, 4 or 2, of libjpeg's DCT scaling that gives the smallest
// picture still covering `atLeast` from one stored at `stored`; 1 when only
// the full size does.
int JpegReductionFor(QSize stored, QSize atLeast);

// The picture of the JPEG file at `path` decoded at 1/8, 1/4 or 1/2 of its
// stored size (JpegReductionFor), as stored: the quick first view of a large
// photo while its full decode runs. Null when it would need its full size,
// and where DecodeJpegEighth gives null (no JPEG, other colours, too large,
// any decoding error). A progressive file is read whole.
QImage DecodeJpegReduced(const QByteArray& path, QSize atLeast);

// Whether the file at `path` starts as a JPEG does (its first three bytes).
bool IsJpegFile(const QByteArray& path);

// The JPEG file at `path` decoded whole, with the pixels Qt's reader gives,
// as RGB32 rows into `sink` (DecodedRows.h), told as they arrive (a
// progressive file's all at the end). Not taken: no JPEG, colours other
// than grey, RGB or YCbCr, larger than a picture may be. Failed (`error`
// set): a decoding error once the rows were asked for.
RowDecode DecodeJpegRows(const QByteArray& path, RowSink& sink, QString* error);

} // namespace kavio::imaging
