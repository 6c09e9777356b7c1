/*
 * Computes where a zoomed, scrolled picture lies in its view and converts between view points and
 * picture pixels. The formulas measure from the two centres, shift by the scroll offset and scale
 * by the zoom, then go through Trunc to become bounded integers. ZoomedRect is the base of the
 * drawn area and the background, so these two fit together without gap or overlap. The free
 * functions at the end serve edge dragging and zoom clicks and need no Geometry.
 */
#include "folderview/panels/imageview/ImgViewGeometry.h"

#include "core/util/Helpers.h"

#include <algorithm>
#include <cmath>

namespace kavio::ImgView {

int64_t Trunc(double value) {
    return std::clamp(Math::TruncSat(value), -kCoordLimit, kCoordLimit);
}

namespace {

// Sums and differences of coordinates that may come from an owner's
// rectangle unbounded.
int64_t Add(int64_t a, int64_t b) { return Math::SatAdd(a, b); }
int64_t Sub(int64_t a, int64_t b) { return Math::SatSub(a, b); }

// Half of what overhangs the view, since scrolling starts from the centre: zoomed 800 in a view of
// 500 gives 150. A picture that fits gives 0 and stays centred.
int64_t HalfRange(double zoomed, int64_t view) {
    return Trunc(std::max(0.0, (zoomed - double(view)) * 0.5));
}

} // namespace

int64_t Geometry::ScrollXMaximum() const { return HasPicture() ? HalfRange(s * double(w), vw) : 0; }

int64_t Geometry::ScrollYMaximum() const { return HasPicture() ? HalfRange(s * double(h), vh) : 0; }

sRect Geometry::ZoomedRect() const {
    sRect i;
    // Every side of a picture takes at least one point: a picture one
    // pixel wide stays in sight at any zoom.
    const int64_t least = HasPicture() ? 1 : 0;
    i.w = std::max(least, Trunc(s * double(w)));
    i.h = std::max(least, Trunc(s * double(h)));
    // At the scroll maximum the far edge meets the view's edge: view 500, width 800 and sx 150
    // give x = -300, so the right side lies at 500.
    i.x = Trunc(double(vw - i.w) * 0.5 - double(sx));
    i.y = Trunc(double(vh - i.h) * 0.5 - double(sy));
    return i;
}

sRect Geometry::ImageArea() const {
    if (!HasPicture()) return {};
    return Coordinates::sRectAnd(sRect{0, 0, vw, vh}, ZoomedRect());
}

sRect Geometry::ImageSourceArea() const {
    if (!HasPicture()) return {};
    sRect v;
    v.w = Trunc(double(vw) / s);
    v.h = Trunc(double(vh) / s);
    v.x = Trunc(double(sx) / s + double(w - v.w) * 0.5);
    v.y = Trunc(double(sy) / s + double(h - v.h) * 0.5);
    // A view larger than the zoomed picture yields a rectangle reaching past the picture; the
    // intersection cuts it back to real pixels.
    return Coordinates::sRectAnd(v, ImageSourceRect());
}

std::vector<sRect> Geometry::BackgroundArea() const {
    const sRect view{0, 0, vw, vh};
    if (!HasPicture()) return {view};
    return Coordinates::sRectSub(view, ZoomedRect());
}

sRect Geometry::ImageSourceRect() const { return HasPicture() ? sRect{0, 0, w, h} : sRect{}; }

sRect Geometry::ToSourceRect(const sRect& r) const {
    if (!HasPicture()) return r;
    return sRect{Trunc(double(w) * 0.5 + (double(sx) + double(r.x) - double(vw) * 0.5) / s),
                 Trunc(double(h) * 0.5 + (double(sy) + double(r.y) - double(vh) * 0.5) / s),
                 Trunc(double(r.w) / s + 0.5), Trunc(double(r.h) / s + 0.5)};
}

// Inverse of ToSourceRect except for truncation, so a round trip may move a side by a pixel.
sRect Geometry::ToViewRect(const sRect& r) const {
    if (!HasPicture()) return r;
    return sRect{Trunc(s * (double(r.x) - double(w) * 0.5) - double(sx) + double(vw) * 0.5),
                 Trunc(s * (double(r.y) - double(h) * 0.5) - double(sy) + double(vh) * 0.5),
                 Trunc(s * double(r.w) + 0.5), Trunc(s * double(r.h) + 0.5)};
}

sRect Geometry::SelSizeArea(const sRect& selection, bool isWidth) const {
    if (selection.w <= 0 || selection.h <= 0) return {};
    const sRect v = ToViewRect(selection);
    // Centred on the edge, with a gap of 5: the label is 20 high and starts 25 above. The height
    // label below does the same with 60 and 65.
    if (isWidth) return sRect{Trunc(double(v.w - 60) * 0.5 + double(v.x)), Sub(v.y, 25), 60, 20};
    return sRect{Sub(v.x, 65), Trunc(double(v.h - 20) * 0.5 + double(v.y)), 60, 20};
}

EdgeHits HitEdges(const sRect& v, int64_t px, int64_t py) {
    EdgeHits hits;
    if (v.w < 1 || v.h < 1) return hits;
    const auto near = [](int64_t edge, int64_t p) {
        const int64_t d = Sub(edge, p);
        return d >= -3 && d <= 3;
    };
    // Opposite edges can both hit on a small rectangle: at width 5, a point 2 from the left is 3
    // from the right.
    hits.left = near(v.x, px);
    hits.top = near(v.y, py);
    hits.right = near(Add(v.x, v.w), px);
    hits.bottom = near(Add(v.y, v.h), py);
    return hits;
}

double ZoomInStep(double s) {
    // Goes to the next step strictly above, also from between steps: 1.5 gives 2, 1.2 gives 1.5,
    // 0.5 gives 0.6.
    if (s >= 1) return (std::floor(2 * s) + 1) * 0.5;
    return (std::floor(5 * s) + 1) / 5;
}

double ZoomOutStep(double s) {
    // Mirror of ZoomInStep with ceil, strictly below: 1.5 gives 1, 1 gives 0.5, 0.5 gives 0.4.
    if (s >= 1) return (std::ceil(2 * s) - 1) * 0.5;
    return (std::ceil(5 * s) - 1) / 5;
}

} // namespace kavio::ImgView
