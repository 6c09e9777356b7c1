// A zoom blur for animation frames: the look of CIZoomBlur (each pixel the
// mean of the input along its streak towards the centre) at a fraction of
// its cost, for the slideshow's transitions, which draw one frame a tick.
//
// The streak of 64 samples is built as three passes of four samples each:
// the scales about the centre that the passes combine, σ^(k0 + 4·k1 + 16·k2),
// run geometrically from 1 to 1 − amount / 100 over 64 steps, where
// CIZoomBlur spaces its samples evenly. The difference is a small shift of
// weight along the streak, which no one sees in a moving frame. Long streaks
// are computed at half resolution and drawn back at full size, as their blur
// hides the detail lost. Edits keep using CIZoomBlur itself.
//
// Threads: any; the output may render on several threads at once, and a
// render cut into tiles gives the same bytes as one in a single tile.
#pragma once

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
constexpr double kZoomBlurFrameHalfFrom = 48.0;

} // namespace kavio::CocoaLibMod
