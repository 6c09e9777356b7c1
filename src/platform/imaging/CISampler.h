// Reading an input image by place, for the kernels whose output pixel comes
// from other places of the input (geometry, blurs, edges, cells, tiles): a
// Sampler over the input region a tile needs, bilinear samples,
// vector inputs within a stated range, the loop over a tile's pixel centres,
// and the fixed hash that places the cell filters' points.
//
// Places are Core Image's (y upwards); pixel (x, y) covers [x, x + 1) ×
// [y, y + 1), its centre is (x + 0.5, y + 0.5).
//
// Threads: a Sampler is made and read by one tile; the other helpers are
// pure functions.
// Failures: rendering a computed input may raise (CIImage::RenderRegion).
#pragma once

#include "platform/imaging/CoreImage.h"
#include "platform/imaging/CoreImageFilter.h"

#include <QtCore/QPointF>
#include <QtCore/QRect>
#include <QtGui/QImage>
#include <algorithm>
#include <cstdint>

namespace kavio::CocoaLibMod::CIKernel {

// What a place outside the input reads.
enum class Edge {
    Transparent, // transparent black, as Core Image reads outside an image
    Clamp,       // the nearest pixel of the input (no holes at the edges)
};

// Input pixels by place: straight from the input's own pixels when it is
// made from pixels, else from one render of the part of `needed` that lies
// in the input (with Edge::Clamp, `needed` is first moved into the input on
// each axis, so that clamped places still find their pixels). Callers ask
// only for places inside `needed`; a place outside it reads as `edge` says.
class Sampler {
public:
    Sampler(const CIImage& input, const QRect& needed, Edge edge = Edge::Transparent);

    // The pixel (x, y): premultiplied 0xAARRGGBB.
    uint32_t At(int x, int y) const {
        if (edge_ == Edge::Clamp) {
            if (area_.isEmpty()) return 0;
            x = x < left_ ? left_ : (x > right_ ? right_ : x);
            y = y < bottom_ ? bottom_ : (y > top_ ? top_ : y);
        } else if (x < left_ || y < bottom_ || x > right_ || y > top_) {
            return 0;
        }
        return Row(y)[x - left_];
    }
    // The pixel containing the place (x, y).
    uint32_t AtPlace(double x, double y) const { return At(PixelOf(x), PixelOf(y)); }
    // The pixel column (or row) holding the place coordinate v, places far
    // outside any picture limited to ±2^30 first (no overflow).
    static int PixelOf(double v) {
        constexpr double kFar = double(1 << 30);
        return FloorToInt(std::clamp(v, -kFar, kFar));
    }

    // True when the 2 × 2 block from (x, y) to (x + 1, y + 1) lies inside.
    bool HoldsBlock(int x, int y) const { return x >= left_ && y >= bottom_ && x < right_ && y < top_; }
    // The pixels of Core Image row y, from the area's left edge on.
    const uint32_t* Row(int y) const { return reinterpret_cast<const uint32_t*>(bits_ + (top_ - y) * stride_); }
    int Left() const { return left_; }
    // The places held; others read as `edge` says.
    const QRect& Area() const { return area_; }

    // The input at place (u, v), interpolated bilinearly between the four
    // nearest pixel centres on premultiplied values (weights in 1/256 steps,
    // rounded to the nearest 8-bit value).
    uint32_t Bilinear(double u, double v) const;
    // The same, added into acc[] (blue, green, red, alpha, unrounded) times
    // `weight`: for kernels that average many samples.
    void AddBilinear(double u, double v, float weight, float acc[4]) const {
        Lanes sum = {acc[0], acc[1], acc[2], acc[3]};
        AddBilinear(u, v, weight, sum);
        for (int c = 0; c < 4; ++c) acc[c] = sum[c];
    }
    // The same on four lanes (blue, green, red, alpha), for loops that keep
    // their sum in registers: each lane does what the one-channel sum does,
    // in the same order, so the results are the same to the bit.
    using Lanes = float __attribute__((vector_size(16)));
    void AddBilinear(double u, double v, float weight, Lanes& acc) const {
        constexpr double kFar = double(1 << 30);
        u = std::clamp(u - 0.5, -kFar, kFar);
        v = std::clamp(v - 0.5, -kFar, kFar);
        const int x = FloorToInt(u), y = FloorToInt(v);
        const float wx = float(u - x), wy = float(v - y);
        uint32_t p00, p10, p01, p11;
        if (HoldsBlock(x, y)) {
            const uint32_t* low = Row(y) + (x - left_);
            const uint32_t* high = Row(y + 1) + (x - left_);
            p00 = low[0], p10 = low[1], p01 = high[0], p11 = high[1];
        } else {
            p00 = At(x, y), p10 = At(x + 1, y), p01 = At(x, y + 1), p11 = At(x + 1, y + 1);
        }
        acc += ((1 - wx) * (1 - wy) * weight) * Channels(p00);
        acc += (wx * (1 - wy) * weight) * Channels(p10);
        acc += ((1 - wx) * wy * weight) * Channels(p01);
        acc += (wx * wy * weight) * Channels(p11);
    }
    static Lanes Channels(uint32_t p) {
        using Ints = int __attribute__((vector_size(16)));
        const Ints v = {int(p & 0xff), int((p >> 8) & 0xff), int((p >> 16) & 0xff), int(p >> 24)};
        return __builtin_convertvector(v, Lanes);
    }

    // std::floor for |u| < 2^31, without a call into the maths library
    // (the baseline instruction set has no rounding instruction).
    static int FloorToInt(double u) {
        const int i = int(u);
        return i - (u < double(i) ? 1 : 0);
    }

private:
    QImage pixels_;
    QRect area_;
    Edge edge_;
    // The area's bounds and the pixels' rows, read for every sample.
    int left_ = 0, right_ = -1, bottom_ = 0, top_ = -1;
    const uchar* bits_ = nullptr;
    qsizetype stride_ = 0;
    void CacheBounds();
};

// Bilinear mix of four premultiplied pixels with weights out of 256:
// p00 at (x, y), p10 at (x + 1, y), p01 at (x, y + 1), p11 at (x + 1, y + 1).
uint32_t Mix(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, int wx, int wy);

// The accumulated channels (as AddBilinear adds them) as a pixel, each
// rounded and limited to 0..255 and to the alpha.
uint32_t PackRounded(const float acc[4]);
inline uint32_t PackRounded(const Sampler::Lanes& acc) {
    const float each[4] = {acc[0], acc[1], acc[2], acc[3]};
    return PackRounded(each);
}

// A vector input's first two components, each limited to [−limit, limit];
// NaN gives the default's component.
QPointF Place(const CIFilterArguments& arguments, const QString& key, double limit, QPointF fallback);

// Places far outside any picture are limited to this, so that cell indices
// and sample places stay well inside integer range.
constexpr double kFarPlace = 1e7;

// A fixed number in [0, 1) for the cell (i, j) and the component k: the
// same on every run, thread and tiling. Inline: the cell filters draw one
// pair per cell, up to one per pixel.
inline double CellJitter(int64_t i, int64_t j, int k) {
    // SplitMix64 over the three coordinates.
    uint64_t z = uint64_t(i) * 0x9E3779B97F4A7C15ull ^ (uint64_t(j) + 0x632BE59BD9B4E019ull) * 0xBF58476D1CE4E5B9ull ^
                 uint64_t(k + 1) * 0x94D049BB133111EBull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return double(z >> 11) * (1.0 / 9007199254740992.0); // 53 bits
}

// Calls out = fn(x, y) for every pixel of the tile `region` of `into`, with
// (x, y) the pixel's centre.
template <class Fn>
void ForEachPlace(const QRect& region, QImage& into, Fn&& fn) {
    for (int row = 0; row < region.height(); ++row) {
        auto* out = reinterpret_cast<uint32_t*>(into.scanLine(row));
        const double y = region.y() + region.height() - 1 - row + 0.5;
        for (int col = 0; col < region.width(); ++col) out[col] = fn(region.x() + col + 0.5, y);
    }
}

} // namespace kavio::CocoaLibMod::CIKernel
