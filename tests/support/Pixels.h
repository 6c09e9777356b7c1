// Pictures of one colour (or of noise) and colours compared within a
// tolerance, for the tests that look at pixels.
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

// A w x h opaque image of busy, noise-like pixels: it compresses poorly,
// so writing it takes a while (for writes that something else must meet
// half-way).
inline QImage Noise(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, y % 256));
    return image;
}

// Whether red, green and blue each differ by `tolerance` at the most; alpha
// does not count.
inline bool Near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace kavio::test
