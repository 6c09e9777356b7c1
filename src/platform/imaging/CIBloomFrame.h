// A bloom for animation frames: CIBloom's blend (the input screened with its
// Gaussian blur, out = u + i·v·(1 − u) on un-premultiplied components, alpha
// kept) with the blur worked out in fixed point (CIGaussian.h) and, from
// radius kBloomFrameReduceFrom on, on a reduced copy of the input read back
// bilinearly, for the slideshow's transitions, which draw one frame a tick.
// A blur that wide holds no detail the reduction loses; the reduced copy's
// blur is narrowed by what the averaging and the bilinear read blur
// themselves. The blurred colour over the blurred alpha (v) is worked out on
// the reduced copy and read back between its pixels. The copy is made once,
// with the frame's image (on the pixel pool), and each tile blurs the part of
// it its rows read. Edits keep using CIBloom.
//
// Threads: any; the output may render on several threads at once, and a
// render cut into tiles gives the same bytes as one in a single tile.
#pragma once

#include "platform/imaging/CoreImage.h"

namespace kavio::CocoaLibMod {

// The input bloomed with blur radius `sigma` (limited to 0..100) and
// `intensity` (0..1; NaN gives CIBloom's defaults). The output covers the
// input's extent. nullptr for a null input.
CIImageRef BloomFrame(const CIImageRef& input, double sigma, double intensity);

// The least radius blurred on a reduced copy (halved for every further
// doubling of the radius, at most kBloomFrameMostReduction times).
constexpr double kBloomFrameReduceFrom = 3.0;
constexpr int kBloomFrameMostReduction = 32;

} // namespace kavio::CocoaLibMod
