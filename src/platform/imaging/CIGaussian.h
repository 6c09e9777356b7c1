// The Gaussian blur shared by the blur, sharpen, glow and edge-work kernels
// (CIGaussianFilters.cpp, CIEdgeFilters.cpp): separable passes, first down
// the columns, then along the rows, on the premultiplied components as
// floats, in bands of rows that stay in the cache.
//
// Definition: the Gaussian of standard deviation σ, cut off at the reach
// r = ⌈3σ⌉ (0 below σ = 0.01, where the blur is the identity), with weights
// w(k) = exp(−k² / 2σ²) for k = −r..r scaled to sum to 1. A blurred pixel is
// Σ w(i) w(j) in(x + i, y + j). Places outside the input count as
// transparent (all components 0), so a blur's edges fade; with
// `withinInput` the weights of each pixel are instead those of the places
// inside the input, scaled again to sum to 1 (as if the edge pixels went on
// for ever, without fading): the sharpen and glow kernels blend with such a
// blur, so that the picture's border neither darkens nor brightens.
//
// Threads: any; a Gaussian is a value, GaussianBands keeps nothing between
// calls and may run on several threads at once.
// Failures: rendering the input may raise (see CIImage::RenderRegion).
#pragma once

#include "platform/imaging/CoreImage.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kavio::CocoaLibMod::CIKernel {

class Gaussian {
public:
    explicit Gaussian(double sigma);
    double Sigma() const { return sigma_; }
    // r: the blur reads the places up to r away, and grows an extent by r.
    int Reach() const { return reach_; }
    // w(0) .. w(r).
    const std::vector<float>& Weights() const { return weights_; }
    // w(k) in double precision (tests, the within-input sums).
    double Weight(int k) const;
    // w(0) .. w(r) in 1/32768ths, w(0) taking up the rounding so that the
    // 2r + 1 weights sum to 32768 (to 32767 where w(0) alone is about 1).
    const std::vector<int16_t>& FixedWeights() const { return fixed_; }

private:
    double sigma_ = 0;
    int reach_ = 0;
    double sum_ = 1;
    std::vector<float> weights_;
    std::vector<int16_t> fixed_;
};

// One band of blurred rows: `rows` rows of the region from row `first` on
// (counted from the region's top), each `width` × 4 floats (the components
// in memory order of a 0xAARRGGBB pixel: blue, green, red, alpha; values
// 0..255), `stride` floats apart.
using BandSink = std::function<void(int first, int rows, const float* data, int stride)>;

// Blurs `input` over `region` (Core Image places) and hands the result to
// `sink` band by band, from the region's top row downwards.
void GaussianBands(const CIImage& input, const QRect& region, const Gaussian& gaussian, bool withinInput,
                   const BandSink& sink);

// The plain blur (places outside transparent) in fixed point, for reaches up
// to kFixedReachLimit: components as 16-bit values in 1/64ths of an 8-bit
// step (never negative), in the same layout as BandSink's floats. Both
// passes add products of 16-bit components and weights, each rounded to a
// whole 1/64th, so a component is within (r + 1)/64 of a step of the exact
// blur, and on pictures much closer (the roundings spread evenly; a
// transparent place stays 0 and an opaque one 255 once rounded by
// FixedTo8); the same bytes in any tiling.
constexpr int kFixedReachLimit = 20;
using FixedBandSink = std::function<void(int first, int rows, const int16_t* data, int stride)>;
void GaussianBandsFixed(const CIImage& input, const QRect& region, const Gaussian& gaussian, const FixedBandSink& sink);

// `count` pixels of such components as 8-bit premultiplied pixels: each
// component the nearest 8-bit value, alpha limited to 255, the colours to
// the alpha.
void FixedTo8(const int16_t* from, uint32_t* to, int count);

// A float component 0..255 as the nearest 8-bit value, limited to 0..limit.
inline int Round8(float v, int limit) {
    const int i = int(v + 0.5f);
    return i < 0 ? 0 : (i > limit ? limit : i);
}

} // namespace kavio::CocoaLibMod::CIKernel
