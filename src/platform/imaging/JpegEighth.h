// Small JPEG pictures fast: a JPEG decoded at an eighth of its size, which
// costs far less than a full decode and is all a thumbnail needs when the
// picture is at least eight times the thumbnail. A progressive JPEG is
// decoded from its first (DC) scans alone: the rest of the file, most of its
// bytes and nearly all of the decoding work, is never read. Also a JPEG
// decoded whole with its rows handed over as they arrive (DecodeJpegRows),
// and one of CMYK inks with its colour profile (DecodeJpegCmyk).
// The only file that talks to libjpeg.
//
// Any thread; each call has its own decoder and a per-thread scratch buffer.
// Never raises: every refusal or error gives a null image (or says so), and
// the caller decodes the file another way.
#pragma once

#include "platform/imaging/DecodeStop.h"

#include <QtCore/QByteArray>
#include <QtCore/QSize>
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
// Null too once `stop` is asked: the decode ends at its next row (the
// watcher is told: NoteDecodeStopped).
QImage DecodeJpegEighth(const QByteArray& path, int box, DecodeStop stop = {});

// The JPEG file at `path` decoded whole, with the pixels Qt's reader gives,
// as RGB32 rows into `sink` (DecodedRows.h), told as they arrive (a
// progressive file's all at the end). Not taken: no JPEG, colours other
// than grey, RGB or YCbCr, larger than a picture may be. Failed (`error`
// set): a decoding error before the first row. Damaged (`error` set): the
// data ended early or broke part-way (libjpeg gives grey for what is
// missing), or a decoding error after the first rows (filler below them).
RowDecode DecodeJpegRows(const QByteArray& path, RowSink& sink, QString* error);

// A JPEG whose pixels are stored as CMYK (or YCCK) with the CMYK colour
// profile it embeds: its inks, 4 bytes a pixel (cyan, magenta, yellow,
// black; 0 no ink, 255 full), rows packed, as the file says them (Adobe's
// inverted form turned back).
struct CmykJpeg {
    QSize stored;        // the file's own size
    QSize size;          // the size decoded at
    QByteArray inks;     // size.width() × 4 bytes a row
    QByteArray profile;  // the embedded profile, of the CMYK colour space
};

// Decodes such a file, reduced by libjpeg (to a half, a quarter or an
// eighth) as far as it stays at least as large as `atLeast` on both sides
// (invalid: the full size). Not taken (false): no JPEG, pixels that are not
// CMYK, no profile or one of another colour space, larger than a picture
// may be, or a decoding error; the file is then read the general way.
bool DecodeJpegCmyk(const QByteArray& path, QSize atLeast, CmykJpeg* out);

} // namespace kavio::imaging
