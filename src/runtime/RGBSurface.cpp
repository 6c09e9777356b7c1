/*
 * Converts between stored premultiplied pixels and script colours, whose alpha runs the other way,
 * and between script colours and HSV. A refused image leaves width and height at 0, so the bounds
 * checks in Pixel and SetPixel also keep the null image_ from being used.
 */
#include "runtime/RGBSurface.h"

#include <algorithm>
#include <cmath>

namespace kavio {

RGBSurface::RGBSurface(QImage* image) {
    if (!image || image->isNull() || image->format() != QImage::Format_ARGB32_Premultiplied) return;
    image_ = image;
    width_ = image->width();
    height_ = image->height();
}

uint32_t RGBSurface::Pixel(int64_t x, int64_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    // constScanLine does not detach, so reading never copies pixel data shared with another
    // QImage; the scanLine of a write may.
    const QRgb p = reinterpret_cast<const QRgb*>(std::as_const(*image_).constScanLine(int(y)))[x];
    const uint32_t alpha = qAlpha(p);
    if (alpha == 0) return 0xff000000u; // fully transparent: black, alpha 255
    const QRgb plain = qUnpremultiply(p);
    return ((255u - alpha) << 24) | (uint32_t(qRed(plain)) << 16) | (uint32_t(qGreen(plain)) << 8) | uint32_t(qBlue(plain));
}

void RGBSurface::SetPixel(int64_t x, int64_t y, uint32_t color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const int alpha = 255 - int(color >> 24);
    const QRgb plain = qRgba(int(ScriptColors::Red(color)), int(ScriptColors::Green(color)), int(ScriptColors::Blue(color)), alpha);
    // Premultiplying loses colour as alpha falls: 0x80ff0000 has picture alpha 127 and is stored
    // with red 127, and a colour with script alpha 255 is stored as 0, which reads back as black.
    reinterpret_cast<QRgb*>(image_->scanLine(int(y)))[x] = qPremultiply(plain);
}

namespace ScriptColors {

uint32_t FromRGB(int64_t red, int64_t green, int64_t blue) {
    // Masking wraps instead of clamping: 256 becomes 0 and -1 becomes 255.
    return (uint32_t(red & 255) << 16) | (uint32_t(green & 255) << 8) | uint32_t(blue & 255);
}

HSV ToHSV(uint32_t color) {
    const double r = double(Red(color)) / 255.0;
    const double g = double(Green(color)) / 255.0;
    const double b = double(Blue(color)) / 255.0;
    const double high = std::max({r, g, b});
    const double low = std::min({r, g, b});
    const double range = high - low;
    HSV out;
    out.v = high;
    if (high <= 0.0 || range <= 0.0) return out; // black or grey: hue and saturation 0
    out.s = range / high;
    double sector;
    if (high == r) {
        sector = (g - b) / range;
    } else if (high == g) {
        sector = 2.0 + (b - r) / range;
    } else {
        sector = 4.0 + (r - g) / range;
    }
    out.h = sector / 6.0;
    // Hues between magenta and red come out negative: 0xff00ff gives sector -1, so h is -1/6 and
    // becomes 5/6.
    if (out.h < 0.0) out.h += 1.0;
    return out;
}

namespace {
double UnitClamped(double x) {
    // std::clamp would hand NaN through, and the later conversion to an integer would be
    // undefined.
    if (std::isnan(x)) return 0.0;
    return std::clamp(x, 0.0, 1.0);
}
int64_t Channel(double unit) { return std::lround(unit * 255.0); }
} // namespace

uint32_t FromHSV(double h, double s, double v) {
    h = UnitClamped(h);
    s = UnitClamped(s);
    v = UnitClamped(v);
    if (s <= 0.0) return FromRGB(Channel(v), Channel(v), Channel(v));
    // Hue 1 is taken as 0 so that sector stays within 0 to 5. For h 0.25 with s and v 1, scaled is
    // 1.5, sector 1 and f 0.5, giving red 128, green 255, blue 0.
    const double scaled = (h >= 1.0 ? 0.0 : h) * 6.0;
    const int sector = int(std::floor(scaled));
    const double f = scaled - sector;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    double r = v, g = t, b = p;
    switch (sector) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
    }
    return FromRGB(Channel(r), Channel(g), Channel(b));
}

} // namespace ScriptColors

} // namespace kavio
