// ImgViewGeometry: the arithmetic of the picture view, apart from any widget,
// so that it is tested without painting. One value holds the view's size,
// the picture's size, the zoom and the scroll offsets; its functions answer
// the scroll range, the drawn and the visible areas and the conversions
// between view points and picture pixels.
//
// View points: the view's coordinates, origin at its top-left corner.
// Picture pixels: the picture's coordinates, origin at its top-left corner.
// At offsets (0, 0) the picture's centre lies at the view's centre; a
// positive sx shows more of the picture's right part, a positive sy more of
// its bottom. A picture pixel covers s view points.
//
// Every double stored into an integer is truncated toward zero and
// saturates at +-kCoordLimit (far beyond any screen or picture; a sum of a
// few such values cannot overflow); NaN gives 0. A picture of width or
// height 0 counts as no picture. Without a picture the areas are empty, the
// range is 0 and the conversions answer their argument.
//
// Pure values and functions: any thread.
#pragma once

#include "core/geometry/Coordinates.h"

#include <cstdint>
#include <vector>

namespace kavio::ImgView {

using Coordinates::sRect;

constexpr int64_t kCoordLimit = int64_t(1) << 60;

// Truncation toward zero, saturating at +-kCoordLimit, NaN giving 0.
int64_t Trunc(double value);

struct Geometry {
    int64_t vw = 0, vh = 0; // view size in points
    int64_t w = 0, h = 0;   // picture size in pixels; 0 = no picture
    double s = 1.0;         // zoom: view points per picture pixel, > 0
    int64_t sx = 0, sy = 0; // scroll offsets in view points

    bool HasPicture() const { return w >= 1 && h >= 1; }

    // trunc(max(0, (s * W - Vw) / 2)); the minimum is its negation.
    int64_t ScrollXMaximum() const;
    int64_t ScrollYMaximum() const;
    int64_t ScrollXMinimum() const { return -ScrollXMaximum(); }
    int64_t ScrollYMinimum() const { return -ScrollYMaximum(); }

    // The zoomed picture in view points, not clipped to the view; each side
    // at least 1 (a picture 1 pixel wide at a zoom below 1 too).
    sRect ZoomedRect() const;
    // Where the picture is drawn, clipped to the view.
    sRect ImageArea() const;
    // The picture pixels that are visible.
    sRect ImageSourceArea() const;
    // The parts of the view outside the zoomed picture (left, above, right,
    // below); the whole view without a picture.
    std::vector<sRect> BackgroundArea() const;
    // (0, 0, W, H).
    sRect ImageSourceRect() const;
    // View points to picture pixels; sizes get 0.5 added before truncation.
    sRect ToSourceRect(const sRect& r) const;
    // Picture pixels to view points; sizes get 0.5 added before truncation.
    sRect ToViewRect(const sRect& r) const;
    // The 60 x 20 label of the selection's width (above its top edge) or
    // height (left of its left edge), in view points; empty for an empty
    // selection.
    sRect SelSizeArea(const sRect& selection, bool isWidth) const;
};

// Which edges of a selection's view rectangle a point lies within 3 points
// of (exactly 3 counts); none when the rectangle is less than 1 point wide
// or high.
struct EdgeHits {
    bool left = false, top = false, right = false, bottom = false;
    bool Any() const { return left || top || right || bottom; }
};
EdgeHits HitEdges(const sRect& view, int64_t px, int64_t py);

// One zoom step of a zoom click: by halves from 1 up, by fifths below 1.
// Zooming out from 0.2 or below gives 0 (refused by the zoom setter).
double ZoomInStep(double s);
double ZoomOutStep(double s);

} // namespace kavio::ImgView
