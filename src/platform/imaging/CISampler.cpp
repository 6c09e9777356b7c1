/*
 * Gives kernels random access to an input image's pixels. A Sampler settles once, on construction,
 * which rectangle it holds and where its rows lie; Bilinear then reads through those cached bounds
 * and blends four neighbours with Mix. PackRounded and Place stand apart from that state: one
 * packs float sums into a pixel, the other reads a point input within limits.
 */
#include "platform/imaging/CISampler.h"

#include <algorithm>
#include <cmath>

namespace kavio::CocoaLibMod::CIKernel {

namespace {

// [from, to] of one axis moved into [low, high] (both inclusive); at least
// one pixel when the range is not empty.
void MoveInto(int& from, int& to, int low, int high) {
    from = std::clamp(from, low, high);
    to = std::clamp(to, low, high);
}

} // namespace

Sampler::Sampler(const CIImage& input, const QRect& needed, Edge edge) : edge_(edge) {
    // An image made of pixels is used whole, whatever `needed` says, so nothing is rendered;
    // QImage shares its data, so no pixels are copied here.
    if (const QImage* bitmap = input.Bitmap()) {
        pixels_ = *bitmap;
        area_ = QRect(0, 0, bitmap->width(), bitmap->height());
        CacheBounds();
        return;
    }
    const QRect extent = CIImage::IntegralRect(input.extent());
    if (edge == Edge::Clamp && !extent.isEmpty() && !needed.isEmpty()) {
        // Clamping keeps an edge pixel where an intersection would be empty: 12..20 against an
        // extent of 0..9 becomes 9..9.
        int x0 = needed.left(), x1 = needed.right(), y0 = needed.top(), y1 = needed.bottom();
        MoveInto(x0, x1, extent.left(), extent.right());
        MoveInto(y0, y1, extent.top(), extent.bottom());
        area_ = QRect(QPoint(x0, y0), QPoint(x1, y1));
    } else {
        area_ = needed.intersected(extent);
    }
    if (!area_.isEmpty()) pixels_ = input.RenderRegion(area_);
    CacheBounds();
}

void Sampler::CacheBounds() {
    if (area_.isEmpty() || pixels_.isNull()) {
        // Right below left and top below bottom make an empty range.
        left_ = 0, right_ = -1, bottom_ = 0, top_ = -1;
        bits_ = nullptr;
        return;
    }
    left_ = area_.x(), right_ = area_.right(), bottom_ = area_.y(), top_ = area_.bottom();
    // The area's rows from its top (Core Image's highest y) down: row y is
    // scan line top_ - y.
    bits_ = pixels_.constBits();
    stride_ = pixels_.bytesPerLine();
}

uint32_t Mix(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, int wx, int wy) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((p00 >> shift) & 0xff), b = int((p10 >> shift) & 0xff);
        const int c = int((p01 >> shift) & 0xff), d = int((p11 >> shift) & 0xff);
        // Weights are in 1/256, so both passes scale by 65536 and 32768 rounds: 0 and 255 at wx
        // 128, wy 0 give 128.
        const int top = a * (256 - wx) + b * wx, bottom = c * (256 - wx) + d * wx;
        out |= uint32_t((top * (256 - wy) + bottom * wy + 32768) >> 16) << shift;
    }
    return out;
}

uint32_t Sampler::Bilinear(double u, double v) const {
    constexpr double kFar = double(1 << 30);
    // Pixel centres lie at halves: u = 3.75 becomes 3.25, so x = 3 and wx = 64. The limit keeps x
    // + 1 within int.
    u = std::clamp(u - 0.5, -kFar, kFar);
    v = std::clamp(v - 0.5, -kFar, kFar);
    const double fu = std::floor(u), fv = std::floor(v);
    const int x = int(fu), y = int(fv);
    const int wx = int((u - fu) * 256), wy = int((v - fv) * 256);
    if (HoldsBlock(x, y)) {
        const uint32_t* low = Row(y) + (x - Left());
        const uint32_t* high = Row(y + 1) + (x - Left());
        return Mix(low[0], low[1], high[0], high[1], wx, wy);
    }
    return Mix(At(x, y), At(x + 1, y), At(x, y + 1), At(x + 1, y + 1), wx, wy);
}

uint32_t PackRounded(const float acc[4]) {
    // Alpha comes first because it caps the colours, keeping the pixel validly premultiplied.
    const int a = std::clamp(int(std::lround(acc[3])), 0, 255);
    uint32_t out = uint32_t(a) << 24;
    for (int c = 0; c < 3; ++c) out |= uint32_t(std::clamp(int(std::lround(acc[c])), 0, a)) << (8 * c);
    return out;
}

QPointF Place(const CIFilterArguments& arguments, const QString& key, double limit, QPointF fallback) {
    const CIVector v = arguments.Vector(key);
    // NaN is tested first since clamp would pass it through; each coordinate falls back alone.
    auto one = [limit](double x, double fb) { return std::isnan(x) ? fb : std::clamp(x, -limit, limit); };
    return {one(v.X(), fallback.x()), one(v.Y(), fallback.y())};
}

} // namespace kavio::CocoaLibMod::CIKernel
