// RGBSurface: the pixels of a picture read and written in place as script
// colours, and the script's colour arithmetic (channels, hexcone HSV).
//
// A script colour is a 32-bit value: blue in bits 0-7, green 8-15, red
// 16-23, alpha 24-31 with 0 opaque (the inverse of the picture's alpha); its
// channels are not premultiplied. The surface works on the picture's own
// ARGB32 premultiplied image: a read unpremultiplies the pixel, a write
// premultiplies the colour. Nothing is copied or locked per pixel.
//
// Coordinates outside the picture read 0 and are not written.
//
// The surface refers to the picture's image; the picture must outlive it and
// keep its image (a picture that replaces its image leaves the surface on the
// old one). One thread at a time, as for the picture.
#pragma once

#include <QtGui/QImage>
#include <cstdint>

namespace kavio {

class RGBSurface {
public:
    // The surface of an image in ARGB32 premultiplied format (not owned);
    // nullptr or another format gives a surface of no pixels.
    explicit RGBSurface(QImage* image);

    int64_t Width() const { return width_; }
    int64_t Height() const { return height_; }

    // The script colour at (x, y); 0 outside.
    uint32_t Pixel(int64_t x, int64_t y) const;
    // Sets the pixel to the script colour; nothing outside.
    void SetPixel(int64_t x, int64_t y, uint32_t color);

private:
    QImage* image_ = nullptr;
    int64_t width_ = 0;
    int64_t height_ = 0;
};

namespace ScriptColors {

// The channels of a script colour, 0-255.
inline int64_t Red(uint32_t c) { return (c >> 16) & 255; }
inline int64_t Green(uint32_t c) { return (c >> 8) & 255; }
inline int64_t Blue(uint32_t c) { return c & 255; }
// An opaque colour (alpha 0) of the channels, each masked to its low 8 bits.
uint32_t FromRGB(int64_t red, int64_t green, int64_t blue);

struct HSV {
    double h = 0; // a fraction of the colour circle from red, 0 to below 1
    double s = 0;
    double v = 0;
};
// The hexcone HSV of a colour's channels; a grey (black included) has hue 0
// and saturation 0.
HSV ToHSV(uint32_t color);
// An opaque colour of hue, saturation and value, each clamped to 0-1 (NaN
// counts as 0; hue 1 is red again); channels rounded.
uint32_t FromHSV(double h, double s, double v);

} // namespace ScriptColors

} // namespace kavio
