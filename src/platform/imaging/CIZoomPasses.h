// The zoom blur's kernel, shared by CIZoomBlur and the slideshow's frame zoom
// blur (CIZoomBlurFrame.h): each pixel the mean of the input along its streak
// towards the centre, built as a few passes of two samples each instead of
// every sample of the streak.
//
// Definition. The streak of the pixel whose centre is p runs from p to
// c + (p − c)·(1 − f), f the amount (0..1): scales from 1 down to 1 − f about
// c. Cut that range of scales into N = 2^P parts of equal ratio σ
// (σ^N = 1 − f, or 1/N where 1 − f is smaller: a streak reaching the centre
// itself would need infinitely many); the streak is sampled in the middle of
// each part, at the scales σ^(k + 1/2) (k = 0..N − 1), each sample weighing
// the length σ^k·(1 − σ) of streak it stands for: the mean along the
// streak, the samples denser where it is nearer the centre. P is the least
// number of passes whose parts are at most as long, at the corner farthest
// from c, as the steps between the evenly spaced samples the blur used to
// take (min(64, L + 1) of them, L the longest streak), and at most
// `maxPasses`. Pass j (j = P − 1 down to 0) mixes each pixel with the
// pixel's place scaled about c by σ^(2^j), interpolated bilinearly, weighing
// them 1 and σ^(2^j) (the first pass also scales both by σ^(1/2)): together
// the passes give every sample once with its weight.
//
// With `ends`, the ends of the streak are weighed as evenly spaced samples
// weigh them: with n = min(64, ⌈f·|c − p|⌉ + 1) such samples, the pixel is
// (1 − 1/n)·the mean above + 1/(2n)·(the input at p + the input at the far
// end), as the mean of n samples from end to end is, for a picture between
// its samples as smooth as bilinear interpolation makes it.
//
// Weights are in 1/256 steps and each pass rounds to 8 bits, so a pixel comes
// out the same in every tile that computes it. A pixel at c keeps its colour.
// Places outside the input read as transparent.
//
// With `reduce`, streaks of at least kZoomReduceFrom pixels are worked out
// at half resolution (each pixel the mean of a 2 × 2 block) and read back
// bilinearly at full size, for frames that must be drawn within a tick; the
// blur hides the detail lost.
//
// Threads: plans are values; tiles may be rendered on several threads at
// once. Each thread keeps its scratch buffers from render to render.
#pragma once

#include "platform/imaging/CoreImage.h"

#include <QtCore/QPointF>
#include <vector>

namespace kavio::CocoaLibMod::CIKernel {

// Streaks at least this long (in pixels, at the corner farthest from the
// centre) are worked out at half resolution when reducing is allowed.
constexpr double kZoomReduceFrom = 48.0;
// With `reduce`, the streaks worked out at full resolution are sampled at
// most this many pixels apart at the farthest corner (instead of one): a
// pass fewer, the sampling still too dense to show.
constexpr double kZoomFrameStep = 1.5;

struct ZoomPlan {
    struct Pass {
        double nearScale = 1; // the scale of the pixel's own sample
        double farScale = 1;  // and of the other one,
        uint32_t farWeight;   // weighing this in 1/256
    };
    QPointF centre;
    double amount = 0;
    bool half = false;
    bool ends = false;
    // The passes in the order they run; none: the input as it is.
    std::vector<Pass> passes;
};

// The plan for a zoom blur of `input`'s extent towards `centre` by `amount`
// (0..1; NaN counting as 0), in at most `maxPasses` passes.
ZoomPlan PlanZoom(const QRectF& extent, QPointF centre, double amount, int maxPasses, bool reduce, bool ends);

// Renders the tile `region` of the blurred input into `into` (as a
// CIImage::TileRenderer does).
void RenderZoomTile(const CIImage& input, const ZoomPlan& plan, const QRect& region, QImage& into);

} // namespace kavio::CocoaLibMod::CIKernel
