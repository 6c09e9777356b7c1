// Building blocks of the built-in filters' kernels (CIBuiltInFilters.h):
// reading number inputs within a stated range, images made pixel by pixel
// from an input image, colour matrices and tone curves on 8-bit values.
//
// Pixels are as pictures store them: 32-bit 0xAARRGGBB, premultiplied, sRGB
// values. Colour kernels work on the un-premultiplied components of each
// pixel (alpha 0 stays transparent black, alpha is never changed) and
// premultiply the result again; nothing is converted to linear light.
//
// Threads: the functions here only build values and images; the images they
// make may be rendered from several threads at once (their kernels hold
// nothing but constants).
#pragma once

#include "platform/imaging/CoreImageFilter.h"

#include <array>
#include <cstdint>
#include <functional>

namespace kavio::CocoaLibMod::CIKernel {

// A number input limited to [low, high]; NaN gives `fallback` (the input's
// default). Inputs restored from stored archives reach the kernels
// unchecked, so every kernel reads its numbers through this.
double Number(const CIFilterArguments& arguments, const QString& key, double low, double high, double fallback);

// A filter over "inputImage" (an image without default) and the number
// inputs given with their defaults, in that order; its output is nothing
// without an input image, else `output` of the input and the arguments.
CIFilterDefinition ImageFilter(const QString& name, const QStringList& categories,
                               const std::vector<std::pair<QString, double>>& numbers,
                               std::function<CIImageRef(const CIImageRef& input, const CIFilterArguments&)> output);

// The definition with those inputs marked as scaling with the input image
// (CIFilterInput::scalesWithImage). InvalidArgumentException for a key the
// definition lacks.
CIFilterDefinition ScalingWithImage(CIFilterDefinition definition, const QStringList& keys);

// The part of a tile's `region` inside the input's whole-pixel extent, for
// kernels whose output covers the input's extent: InnerPart writes the rest
// of `into` transparent and tells where the inner part lies in it.
struct Inner {
    QRect rect;         // Core Image places; empty when the region misses the input
    int top = 0;        // the row of `into` that holds its top row
    int leftColumn = 0; // the column of `into` that holds its left column
};
Inner InnerPart(const CIImage& input, const QRect& region, QImage& into);

// A tile's `region` read in place from an image made of pixels
// (CIImage::Bitmap): Row(k) is the region's row k counted from its top edge.
// Empty (false) for a computed image or a region reaching past the pixels.
struct BitmapRows {
    const QImage* bitmap = nullptr;
    int top = 0;  // the picture's row, from its top, of the region's top row
    int left = 0; // the picture's column of the region's left edge

    explicit operator bool() const { return bitmap != nullptr; }
    const uint32_t* Row(int row) const {
        return reinterpret_cast<const uint32_t*>(bitmap->constScanLine(top + row)) + left;
    }
};
BitmapRows BitmapRowsOf(const CIImage& image, const QRect& region);

// Works on `count` pixels of one row: reads them at `from` and writes the
// results to `to`, which may be `from` itself (in place).
using RowKernel = std::function<void(const uint32_t* from, uint32_t* to, int count)>;

// An image over the input's extent whose every pixel is `kernel` applied to
// the input's pixel at the same place; it renders locally when the input
// does (CIImage::RendersLocally). nullptr for a null input.
CIImageRef PointImage(const CIImageRef& input, RowKernel kernel);

// out = m · in + offset on un-premultiplied red, green and blue from 0 to 1,
// each result limited to 0..1.
struct ColorMatrix {
    std::array<std::array<double, 3>, 3> m{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    std::array<double, 3> offset{0, 0, 0};

    // `next` applied after this one.
    ColorMatrix Then(const ColorMatrix& next) const;
};
// The matrix on 8-bit components: fixed-point tables, results rounded to
// the nearest 8-bit value (within 1/64 of a step of the exact value).
RowKernel MatrixKernel(const ColorMatrix& matrix);

// One curve for red, green and blue: component c from 0 to 1 becomes
// curve(c), limited to 0..1 and rounded to the nearest 8-bit value (a table
// of 256 entries).
RowKernel CurveKernel(const std::function<double(double)>& curve);

// Un-premultiplied 8-bit component of a premultiplied one, rounded; and back.
inline int Unpremultiply(int c, int alpha) { return std::min(255, (c * 255 + alpha / 2) / alpha); }
inline int Premultiply(int c, int alpha) {
    const int x = c * alpha + 128;
    return (x + (x >> 8)) >> 8;
}

} // namespace kavio::CocoaLibMod::CIKernel
