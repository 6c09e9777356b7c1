// A bloom for animation frames: CIBloom's blend (the input screened with its
// Gaussian blur, out = u + i·v·(1 − u) on un-premultiplied components, alpha
// kept) with the blur of a wide radius worked out on a reduced copy of the
// input and read back bilinearly, for the slideshow's transitions, which
// draw one frame a tick. A blur that wide holds no detail the reduction
// loses. The reduced copy is made once, with the frame's image (on the pixel
// pool), and each tile blurs the part of it its rows read. Radii under
// kBloomFrameReduceFrom are drawn by CIBloom itself.
// Edits keep using CIBloom.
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
// doubling of the radius, at most eight times).
constexpr double kBloomFrameReduceFrom = 6.0;

} // namespace kavio::CocoaLibMod
