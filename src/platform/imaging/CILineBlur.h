// The motion blur's kernel: each output pixel the weighted mean of the input
// along a line through it, worked out with running sums, so that a pixel
// costs the same whatever the line's length.
//
// Definition. Let the line's direction be (cos a, sin a) and its half-length
// r. Along the axis the line runs closer to (x when |cos a| ≥ |sin a|, else
// y; call it u, the other axis v, and m the line's change in v per pixel of
// u), the line reaches L = r·max(|cos a|, |sin a|) pixels each way. The taps
// lie on whole pixels of u: offsets i = −F..F (F = ⌊L⌋) of weight 1 and the
// two next, ±(F + 1), of weight L − F (the part of that pixel the line
// still covers); the pixel is the sum of the taps over their weights. A tap
// reads the input where the line crosses its column of u: interpolated
// linearly between the two pixels of v around the crossing, first for the
// parallel line through the whole pixel row of v below the output pixel's
// own line, then for the one above, and those two sums mixed by where the
// pixel's line lies between them. (The second interpolation is what lets
// one running sum along a parallel line serve every pixel beside it; it
// spreads the line by less than a pixel across.) When the line runs along
// an axis (m = 0) every tap is a whole pixel and nothing is interpolated: at
// angle 0 and a whole radius the pixel is the plain mean of 2r + 1 pixels
// of its row. Places outside the input read as transparent.
//
// Weights are fixed point (1/256) and the running sums integers; the last
// weighing is in single precision, by the same steps for a pixel whichever
// tile computes it, so a pixel comes out the same in every tile. Each
// channel is rounded once at the end, limited to 0..255 and to the alpha.
//
// Threads: a pure function of its arguments; tiles may run at once.
#pragma once

#include "platform/imaging/CISampler.h"

#include <QtCore/QRect>
#include <QtGui/QImage>

namespace kavio::CocoaLibMod::CIKernel {

// The line of a motion blur: half-length `radius` (at least 0) at `angle`
// (radians, counter-clockwise from the x axis).
struct BlurLine {
    double radius = 0;
    double angle = 0;
};

// Writes the blurred pixels of `region` (Core Image places) into `into`
// (the region's size, its top row the region's top edge). `source` must hold
// the region grown by ⌈L⌉ + 3 pixels along u and by ⌈L·|m|⌉ + 3 across.
void LineBlurTile(const Sampler& source, const QRect& region, QImage& into, const BlurLine& line);

} // namespace kavio::CocoaLibMod::CIKernel
