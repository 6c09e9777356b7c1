// A PNG file decoded straight to a smaller size: libpng hands over the rows
// one after another and each is reduced by area (AreaRowReducer) as it
// arrives, so the picture is never held at full size. An interlaced file is
// the exception: its rows come in seven passes and are gathered whole first.
// For thumbnails. Also a PNG decoded whole with its rows handed over as they
// arrive (DecodePngRows), for a reduced copy made while the decode goes on.
//
// Colours as the general reader gives them: 8 bits a component (16-bit
// components are rounded to 8), palettes, grey and transparency keys
// expanded, transparency kept and premultiplied. No EXIF orientation is
// applied here.
//
// Any thread; each call has its own decoder. Never raises: any refusal or
// error gives a null image with `error` set, and the caller reads the file
// another way.
#pragma once

#include "platform/imaging/DecodeStop.h"

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>

namespace kavio::imaging {

class RowSink;
enum class RowDecode;

struct PngReduced {
    QImage image;     // ARGB32 premultiplied at the size asked; null on failure
    QSize storedSize; // the size the file declares, once its header was read
    bool hasAlpha = false; // the file's pixels can be transparent
    QString error;
};

// The PNG file at `path` (the file system's bytes) reduced to the size that
// `sizeFor` answers for its stored size. Refused (null image) when the file
// is no PNG, when it declares more pixels than a picture may hold, when
// `sizeFor` answers an empty size or one larger than the stored size, and
// on any decoding error. Ended with the error "stopped" at the next row once
// `stop` is asked (the watcher is told: NoteDecodeStopped).
PngReduced DecodePngReduced(const QByteArray& path, const std::function<QSize(QSize stored)>& sizeFor,
                            DecodeStop stop = {});

// The PNG file at `path` decoded whole, with the pixels Qt's reader gives
// (RGB32 without transparency, else ARGB32 not premultiplied; checksums
// verified), into the rows `sink` gives (DecodedRows.h), told as they
// arrive. Not taken: no PNG, 16-bit components, interlaced, larger than a
// picture may be. Failed (`error` set): a decoding error before the first
// row. Damaged (`error` set): one after it (a file cut short, a broken
// checksum): the rows read, the others filler. The compressed data is read
// in pieces of about a 256th of the file (64 bytes to 8 KB), so a file cut
// short loses little more than the rows of its last piece.
RowDecode DecodePngRows(const QByteArray& path, RowSink& sink, QString* error);

} // namespace kavio::imaging
