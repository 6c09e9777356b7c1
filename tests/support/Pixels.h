// Pictures of one colour and colours compared within a tolerance, for the
// tests that look at pixels.
#pragma once

#include "runtime/Picture.h"

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <cstdlib>

namespace kavio::test {

// A w x h image of one colour in the given format.
inline QImage Filled(int w, int h, QColor colour, QImage::Format format = QImage::Format_RGB32) {
    QImage image(w, h, format);
    image.fill(colour);
    return image;
}

// A w x h picture of one colour, 72 dpi, flagged as having an alpha channel.
inline Picture SolidPicture(int w, int h, QColor colour) {
    return PictureObject::FromImage(Filled(w, h, colour, QImage::Format_ARGB32_Premultiplied));
}

// The same flagged as opaque (no alpha channel), as a decoded photo is.
inline Picture OpaquePicture(int w, int h, QColor colour) {
    return PictureObject::FromImage(Filled(w, h, colour, QImage::Format_ARGB32_Premultiplied), 72, 72, 32, false);
}

// Whether red, green and blue each differ by `tolerance` at the most; alpha
// does not count.
inline bool Near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace kavio::test
