#include "platform/imaging/CIZoomPasses.h"

#include "platform/imaging/CISampler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

namespace kavio::CocoaLibMod::CIKernel {

namespace {

// Pixels by Core Image column and row, premultiplied 0xAARRGGBB; places
// outside [left, right] × [bottom, top] read as transparent.
struct ZoomRows {
    int left = 0, right = -1, bottom = 0, top = -1;
    const uint32_t* bottomRow = nullptr;
    qsizetype step = 0; // pixels from a row to the one above it

    const uint32_t* Row(int y) const { return bottomRow + (y - bottom) * step; }
    bool RowsHold(int y) const { return y >= bottom && y < top; }
    bool Holds(int x, int y) const { return x >= left && y >= bottom && x <= right && y <= top; }
    uint32_t At(int x, int y) const { return Holds(x, y) ? Row(y)[x - left] : 0; }
};

ZoomRows ZoomRowsOf(const Sampler& sampler) {
    ZoomRows rows;
    const QRect area = sampler.Area();
    if (area.isEmpty()) return rows;
    rows.left = area.left(), rows.right = area.right(), rows.bottom = area.top(), rows.top = area.bottom();
    rows.bottomRow = sampler.Row(rows.bottom);
    rows.step = area.height() > 1 ? sampler.Row(rows.bottom + 1) - rows.bottomRow : 0;
    return rows;
}

// Room for a pass's pixels, kept by each thread from render to render so
// that drawing frame after frame allocates nothing once the sizes have been
// seen.
struct ZoomScratch {
    std::unique_ptr<uint32_t[]> data;
    size_t size = 0;
    uint32_t* Take(size_t n) {
        if (n > size) data.reset(new uint32_t[n]), size = n;
        return data.get();
    }
};

// A pass's result: the pixels of `area` (buffer coordinates), row by row
// from its lowest Core Image row up, in the calling thread's scratch slot.
struct ZoomBuffer {
    QRect area;
    uint32_t* pixels;

    ZoomBuffer(const QRect& a, int slot) : area(a) {
        thread_local std::array<ZoomScratch, 3> scratch;
        pixels = scratch[size_t(slot)].Take(size_t(a.width()) * size_t(a.height()));
    }
    uint32_t* Row(int y) { return pixels + size_t(y - area.top()) * size_t(area.width()); }
    ZoomRows Rows() const { return {area.left(), area.right(), area.top(), area.bottom(), pixels, area.width()}; }
};

// A premultiplied pixel spread over four 16-bit lanes (blue, red, green,
// alpha), so that one 64-bit multiply weighs all its channels at once.
[[gnu::always_inline]] inline uint64_t ZoomSpread(uint32_t p) {
    return uint64_t(p & 0x00FF00FFu) | (uint64_t(p & 0xFF00FF00u) << 24);
}
[[gnu::always_inline]] inline uint32_t ZoomGather(uint64_t lanes) {
    return uint32_t(lanes & 0x00FF00FFu) | uint32_t((lanes >> 24) & 0xFF00FF00u);
}
constexpr uint64_t kZoomLaneMask = 0x00FF00FF00FF00FFull;
constexpr uint64_t kZoomLaneHalf = 0x0080008000800080ull;

// a + (b − a)·w / 256 on each lane, rounded (w in 0..256).
[[gnu::always_inline]] inline uint64_t ZoomLerp(uint64_t a, uint64_t b, uint64_t w) {
    return ((a * (256 - w) + b * w + kZoomLaneHalf) >> 8) & kZoomLaneMask;
}

constexpr double kZoomFar = double(1 << 30);
constexpr double kZoomOne = 4294967296.0; // 1 in 32.32 fixed point

// Bilinear samples of `src` (at srcScale full pixels a buffer pixel) at the
// places c + (p − c)·s for the pixels p of a buffer at dstScale: buffer pixel
// (x, y) at `scale` has its centre at ((x + 0.5)·scale, (y + 0.5)·scale).
// Each sample's place is worked out from the pixel's own column and row,
// never from a neighbour's, so that a pixel comes out the same in every tile
// that computes it.
class ZoomSampler {
public:
    ZoomSampler(const ZoomRows& src, int srcScale, int dstScale, QPointF c, double s)
        : src_(src), srcScale_(srcScale), dstScale_(dstScale), c_(c), s_(s) {
        // The source column of buffer column x is base + slope·x (32.32
        // fixed point).
        const double origin =
            std::clamp((c.x() + (0.5 * dstScale - c.x()) * s) / srcScale - 0.5, -kZoomFar, kZoomFar);
        base_ = int64_t(std::llround(origin * kZoomOne));
        slope_ = int64_t(std::llround(dstScale * s / srcScale * kZoomOne));
    }
    // The source rows and their weight hold for a whole row of the buffer.
    void SetRow(int y) {
        const double place = (y + 0.5) * dstScale_;
        const double v = std::clamp((c_.y() + (place - c_.y()) * s_) / srcScale_ - 0.5, -kZoomFar, kZoomFar);
        row_ = Sampler::FloorToInt(v);
        wy_ = uint64_t(std::min(256.0, std::floor((v - row_) * 256 + 0.5)));
        inside_ = src_.RowsHold(row_);
        if (inside_) low_ = src_.Row(row_), high_ = src_.Row(row_ + 1);
    }
    // The sample for buffer column x of the row set, spread over lanes.
    [[gnu::always_inline]] uint64_t At(int x) const {
        const int64_t u = base_ + slope_ * x;
        const int sx = int(u >> 32);
        const uint64_t wx = uint64_t((u >> 24) & 0xFF);
        uint32_t p00, p10, p01, p11;
        if (inside_ && sx >= src_.left && sx < src_.right) {
            const int at = sx - src_.left;
            p00 = low_[at], p10 = low_[at + 1], p01 = high_[at], p11 = high_[at + 1];
        } else {
            p00 = src_.At(sx, row_), p10 = src_.At(sx + 1, row_);
            p01 = src_.At(sx, row_ + 1), p11 = src_.At(sx + 1, row_ + 1);
        }
        const uint64_t lower = ZoomLerp(ZoomSpread(p00), ZoomSpread(p10), wx);
        const uint64_t upper = ZoomLerp(ZoomSpread(p01), ZoomSpread(p11), wx);
        return ZoomLerp(lower, upper, wy_);
    }

private:
    const ZoomRows& src_;
    int srcScale_, dstScale_;
    QPointF c_;
    double s_;
    int64_t base_ = 0, slope_ = 0;
    int row_ = 0;
    uint64_t wy_ = 0;
    bool inside_ = false;
    const uint32_t* low_ = nullptr;
    const uint32_t* high_ = nullptr;
};

// Each pixel of `dst` the bilinear sample of `src` at its own place scaled
// by `s` about c (a change of resolution when the scales differ).
template <class RowOut>
void ZoomResample(const ZoomRows& src, int srcScale, const QRect& dst, int dstScale, QPointF c, double s,
                  RowOut&& rowOut) {
    ZoomSampler far(src, srcScale, dstScale, c, s);
    for (int y = dst.top(); y <= dst.bottom(); ++y) {
        uint32_t* out = rowOut(y);
        far.SetRow(y);
        for (int x = dst.left(), i = 0; x <= dst.right(); ++x, ++i) out[i] = ZoomGather(far.At(x));
    }
}

// One pass at one resolution: each pixel of `dst` the mix of the samples at
// its place scaled by nearScale and by farScale about c, the far one
// weighing farWeight / 256 (a near scale of 1 reads the pixel itself).
template <class RowOut>
void ZoomPass(const ZoomRows& src, int scale, const QRect& dst, QPointF c, const ZoomPlan::Pass& pass,
              RowOut&& rowOut) {
    ZoomSampler far(src, scale, scale, c, pass.farScale);
    const uint64_t w = pass.farWeight;
    if (pass.nearScale != 1) {
        ZoomSampler near(src, scale, scale, c, pass.nearScale);
        for (int y = dst.top(); y <= dst.bottom(); ++y) {
            uint32_t* out = rowOut(y);
            near.SetRow(y), far.SetRow(y);
            for (int x = dst.left(), i = 0; x <= dst.right(); ++x, ++i) out[i] = ZoomGather(ZoomLerp(near.At(x), far.At(x), w));
        }
        return;
    }
    for (int y = dst.top(); y <= dst.bottom(); ++y) {
        uint32_t* out = rowOut(y);
        far.SetRow(y);
        if (y >= src.bottom && y <= src.top && dst.left() >= src.left && dst.right() <= src.right) {
            const uint32_t* near = src.Row(y) + (dst.left() - src.left);
            for (int x = dst.left(), i = 0; x <= dst.right(); ++x, ++i)
                out[i] = ZoomGather(ZoomLerp(ZoomSpread(near[i]), far.At(x), w));
        } else {
            for (int x = dst.left(), i = 0; x <= dst.right(); ++x, ++i)
                out[i] = ZoomGather(ZoomLerp(ZoomSpread(src.At(x, y)), far.At(x), w));
        }
    }
}

// The ends of each streak weighed as n evenly spaced samples weigh them:
// each pixel of `region` in `into` (the mean along its streak) mixed with the
// input at its place and at the streak's far end.
template <class RowOut>
void ZoomEnds(const ZoomRows& input, const QRect& region, QPointF c, double f, RowOut&& rowOut) {
    ZoomSampler end(input, 1, 1, c, 1 - f);
    for (int y = region.top(); y <= region.bottom(); ++y) {
        uint32_t* out = rowOut(y);
        end.SetRow(y);
        const double dy = c.y() - (y + 0.5);
        for (int x = region.left(), i = 0; x <= region.right(); ++x, ++i) {
            const double dx = c.x() - (x + 0.5);
            const double n = std::min(64.0, std::ceil(f * std::sqrt(dx * dx + dy * dy)) + 1);
            const uint64_t e = uint64_t(std::lround(128 / n));
            const uint64_t sum = ZoomSpread(out[i]) * (256 - 2 * e) + (ZoomSpread(input.At(x, y)) + end.At(x)) * e;
            out[i] = ZoomGather(((sum + kZoomLaneHalf) >> 8) & kZoomLaneMask);
        }
    }
}

// The pixels of a buffer at srcScale that a pass writing `dst` (at dstScale)
// reads with samples at scales from 1 down to minScale.
QRect ZoomReads(const QRect& dst, int dstScale, QPointF c, double minScale, int srcScale) {
    const double x0 = (dst.left() + 0.5) * dstScale, x1 = (dst.right() + 0.5) * dstScale;
    const double y0 = (dst.top() + 0.5) * dstScale, y1 = (dst.bottom() + 0.5) * dstScale;
    auto scaled = [minScale](double p, double centre) { return centre + (p - centre) * minScale; };
    auto low = [&](double a, double b, double centre) {
        const double lowest = std::min({a, b, scaled(a, centre), scaled(b, centre)}) / srcScale - 0.5;
        return Sampler::FloorToInt(std::clamp(lowest, -kZoomFar, kZoomFar)) - 1;
    };
    auto high = [&](double a, double b, double centre) {
        const double highest = std::max({a, b, scaled(a, centre), scaled(b, centre)}) / srcScale - 0.5;
        return Sampler::FloorToInt(std::clamp(highest, -kZoomFar, kZoomFar)) + 2;
    };
    return QRect(QPoint(low(x0, x1, c.x()), low(y0, y1, c.y())), QPoint(high(x0, x1, c.x()), high(y0, y1, c.y())));
}

} // namespace

ZoomPlan PlanZoom(const QRectF& extent, QPointF c, double amount, int maxPasses, bool reduce, bool ends) {
    ZoomPlan plan;
    plan.centre = c;
    const double f = std::isnan(amount) ? 0.0 : std::clamp(amount, 0.0, 1.0);
    plan.amount = f;
    plan.ends = ends;
    double reach = 0;
    for (const QPointF& corner : {extent.topLeft(), extent.topRight(), extent.bottomLeft(), extent.bottomRight()})
        reach = std::max(reach, std::hypot(corner.x() - c.x(), corner.y() - c.y()));
    const double longest = f * reach;
    if (!(longest > 0)) return plan;
    plan.half = reduce && longest >= kZoomReduceFrom;
    // The step between evenly spaced samples at the farthest corner, and
    // never less than a pixel of the resolution worked at.
    const double even = std::min(64.0, std::ceil(longest) + 1);
    const double step = std::max(plan.half ? 2.0 : 1.0, longest / std::max(1.0, even - 1));
    int passes = 1;
    double sigma = 0;
    for (;; ++passes) {
        const double n = double(1 << passes);
        sigma = std::pow(std::max(1.0 - f, 1.0 / n), 1.0 / n);
        if (passes >= maxPasses || (1 - sigma) * reach <= step) break;
    }
    for (int j = passes - 1; j >= 0; --j) {
        const double s = std::pow(sigma, double(1 << j));
        const double near = j == passes - 1 ? std::sqrt(sigma) : 1.0;
        plan.passes.push_back({near, near * s, uint32_t(std::lround(256 * s / (1 + s)))});
    }
    return plan;
}

void RenderZoomTile(const CIImage& input, const ZoomPlan& plan, const QRect& region, QImage& into) {
    const QPointF c = plan.centre;
    const int passes = int(plan.passes.size());
    const int scale = plan.half ? 2 : 1;
    const bool ends = plan.ends && !plan.half && passes > 0;
    auto intoRow = [&](int y) {
        return reinterpret_cast<uint32_t*>(into.scanLine(region.y() + region.height() - 1 - y));
    };
    // From the output back to the input: what each pass needs of the one
    // before. areas[i] is what pass i reads (at `scale`).
    std::vector<QRect> areas(size_t(passes) + 1);
    areas[size_t(passes)] = plan.half ? ZoomReads(region, 1, c, 1.0, 2) : region;
    for (int i = passes - 1; i >= 0; --i)
        areas[size_t(i)] = ZoomReads(areas[size_t(i) + 1], scale, c, plan.passes[size_t(i)].farScale, scale);
    QRect sampled = plan.half ? ZoomReads(areas[0], 2, c, 1.0, 1) : areas[0];
    if (ends) sampled = sampled.united(ZoomReads(region, 1, c, 1 - plan.amount, 1));
    const Sampler source(input, sampled);
    const ZoomRows inputRows = ZoomRowsOf(source);
    ZoomRows rows = inputRows;
    std::optional<ZoomBuffer> reduced;
    if (plan.half) {
        // Half resolution: each pixel the mean of a 2 × 2 block.
        reduced.emplace(areas[0], 2);
        ZoomResample(rows, 1, areas[0], 2, c, 1.0, [&](int y) { return reduced->Row(y); });
        rows = reduced->Rows();
    }
    std::optional<ZoomBuffer> buffers[2];
    for (int i = 0; i < passes; ++i) {
        const ZoomPlan::Pass& pass = plan.passes[size_t(i)];
        if (i == passes - 1 && !plan.half) {
            ZoomPass(rows, 1, region, c, pass, intoRow);
            if (ends) ZoomEnds(inputRows, region, c, plan.amount, intoRow);
            return;
        }
        std::optional<ZoomBuffer>& next = buffers[i % 2];
        next.emplace(areas[size_t(i) + 1], i % 2);
        ZoomPass(rows, scale, areas[size_t(i) + 1], c, pass, [&](int y) { return next->Row(y); });
        rows = next->Rows();
    }
    // Back to full size (or, without passes, the input itself).
    ZoomResample(rows, scale, region, 1, c, 1.0, intoRow);
}

} // namespace kavio::CocoaLibMod::CIKernel
