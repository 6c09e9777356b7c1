// Small drawing helpers of the tab bar family (the tabs, their styled
// subclasses and the tab drag window).
#pragma once

#include "core/geometry/Coordinates.h"

#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtGui/QImage>
#include <functional>

class QPainter;

namespace kavio::TabPainting {

// Runs step with g's origin moved to r's top-left corner and g clipped to r
// (within any clip g already has), passing r's size; g is restored after.
// Negative sizes count as 0: nothing can be drawn then.
void Clipped(QPainter& g, const Coordinates::sRect& r, const std::function<void(QPainter&, QSize)>& step);

// Makes every opaque white pixel fully transparent, as the runtime's picture
// transparency does.
void MakeWhiteTransparent(QImage& image);

} // namespace kavio::TabPainting
