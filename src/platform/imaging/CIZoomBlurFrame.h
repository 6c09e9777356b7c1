// A zoom blur for animation frames: CIZoomBlur's passes (CIZoomPasses.h),
// with long streaks worked out at half resolution and drawn back at full
// size, as their blur hides the detail lost, for the slideshow's
// transitions, which draw one frame a tick. Edits keep using CIZoomBlur
// itself.
//
// Threads: any; the output may render on several threads at once, and a
// render cut into tiles gives the same bytes as one in a single tile.
#pragma once

#include "platform/imaging/CIZoomPasses.h"
#include "platform/imaging/CoreImage.h"

#include <QtCore/QPointF>

namespace kavio::CocoaLibMod {

// The input zoom-blurred towards `centre` (Core Image coordinates) by
// `amount` (CIZoomBlur's inputAmount: a streak of amount % of the way to the
// centre; limited to 0..100, NaN counting as 0). The output covers the
// input's extent; places outside the input read as transparent. nullptr
// for a null input.
CIImageRef ZoomBlurFrame(const CIImageRef& input, QPointF centre, double amount);

// Streaks at least this long (in pixels, at the corner farthest from the
// centre) are computed at half resolution.
constexpr double kZoomBlurFrameHalfFrom = CIKernel::kZoomReduceFrom;

} // namespace kavio::CocoaLibMod
