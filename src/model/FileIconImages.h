// The pictures the file model draws for items without a thumbnail: the
// desktop's icon of an item, on any thread, and the placeholder shown for
// items that are missing.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/Picture.h"

#include <QtGui/QImage>
#include <functional>

namespace kavio {

// The shipped picture "KavioFilePicNotFound.png" shown for missing items,
// read on the first call; every call gives the same object (never changed:
// draw from it, never on it). Always a picture: when the file cannot be read
// a plain one is drawn. Its artwork is drawn from a 128 × 128 source.
Picture KavioFilePicNotFound();
// Draws the placeholder scaled into the rectangle.
void DrawPicNotFound(QPainter& g, const QRectF& target);

namespace FileIconImages {

// The picture shipped as data/pictures/<fileName>, read now; null when the
// file is missing or cannot be decoded.
QImage ReadShippedPicture(const QString& fileName);

// The picture shipped as data/pictures/<fileName>. When it cannot be read,
// `draw` paints a stand-in on a 128 × 128 canvas filled with `background`
// (antialiased), so the program always has a picture to show.
QImage ShippedPicture(const QString& fileName, const std::function<void(QPainter&)>& draw,
                      const QColor& background = Qt::transparent);

// The item's desktop icon drawn into a transparent square of `edge` pixels.
// Icons come from Qt's icon machinery, which lives on the main thread: on the
// main thread the icon is drawn at once; on any other thread what the icon is
// chosen by (the item's kind, type, custom icon) is asked there, the main
// thread draws it from those facts alone, and the caller waits at most
// timeoutMs for the drawing to begin.
// Null when the wait timed out (the icon is then not drawn), no GUI
// application runs, or edge is below 1.
QImage IconImage(const FolderItem& item, int edge, int timeoutMs = 3000);

} // namespace FileIconImages

} // namespace kavio
