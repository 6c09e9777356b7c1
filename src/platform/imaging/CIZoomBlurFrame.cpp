#include "platform/imaging/CIZoomBlurFrame.h"

#include "platform/imaging/CISampler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

namespace kavio::CocoaLibMod {

namespace {

// Pixels by Core Image column and row, premultiplied 0xAARRGGBB; places
// outside [left, right] × [bottom, top] read as transparent.
struct ZoomFrameRows {
    int left = 0, right = -1, bottom = 0, top = -1;
    const uint32_t* bottomRow = nullptr;
    qsizetype step = 0; // pixels from a row to the one above it

    const uint32_t* Row(int y) const { return bottomRow + (y - bottom) * step; }
    bool RowsHold(int y) const { return y >= bottom && y < top; }
    uint32_t At(int x, int y) const { return (x < left || y < bottom || x > right || y > top) ? 0 : Row(y)[x - left]; }
};

ZoomFrameRows ZoomFrameRowsOf(const CIKernel::Sampler& sampler) {
    ZoomFrameRows rows;
    const QRect area = sampler.Area();
    if (area.isEmpty()) return rows;
    rows.left = area.left(), rows.right = area.right(), rows.bottom = area.top(), rows.top = area.bottom();
    rows.bottomRow = sampler.Row(rows.bottom);
    rows.step = area.height() > 1 ? sampler.Row(rows.bottom + 1) - rows.bottomRow : 0;
    return rows;
}

// Room for a pass's pixels, kept by each thread from frame to frame so that
// drawing a frame allocates nothing once the sizes have been seen.
struct ZoomFrameScratch {
    std::unique_ptr<uint32_t[]> data;
    size_t size = 0;
    uint32_t* Take(size_t n) {
        if (n > size) data.reset(new uint32_t[n]), size = n;
        return data.get();
    }
};

// A pass's result: the pixels of `area` (buffer coordinates), row by row
// from its lowest Core Image row up, in the calling thread's scratch slot.
struct ZoomFrameBuffer {
    QRect area;
    uint32_t* pixels;

    ZoomFrameBuffer(const QRect& a, int slot) : area(a) {
        thread_local std::array<ZoomFrameScratch, 4> scratch;
        pixels = scratch[size_t(slot)].Take(size_t(a.width()) * size_t(a.height()));
    }
    uint32_t* Row(int y) { return pixels + size_t(y - area.top()) * size_t(area.width()); }
    ZoomFrameRows Rows() const { return {area.left(), area.right(), area.top(), area.bottom(), pixels, area.width()}; }
};

// A premultiplied pixel spread over four 16-bit lanes (blue, red, green,
// alpha), so that one 64-bit multiply weighs all its channels at once.
[[gnu::always_inline]] inline uint64_t ZoomFrameSpread(uint32_t p) {
    return uint64_t(p & 0x00FF00FFu) | (uint64_t(p & 0xFF00FF00u) << 24);
}
[[gnu::always_inline]] inline uint32_t ZoomFrameGather(uint64_t lanes) {
    return uint32_t(lanes & 0x00FF00FFu) | uint32_t((lanes >> 24) & 0xFF00FF00u);
}
constexpr uint64_t kZoomFrameLaneMask = 0x00FF00FF00FF00FFull;
constexpr uint64_t kZoomFrameLaneHalf = 0x0080008000800080ull;

// a + (b − a)·w / 256 on each lane, rounded (w in 0..256).
[[gnu::always_inline]] inline uint64_t ZoomFrameLerp(uint64_t a, uint64_t b, uint64_t w) {
    return ((a * (256 - w) + b * w + kZoomFrameLaneHalf) >> 8) & kZoomFrameLaneMask;
}

constexpr double kZoomFrameFar = double(1 << 30);
constexpr double kZoomFrameOne = 4294967296.0; // 1 in 32.32 fixed point

// Buffer pixel (x, y) at `scale` full pixels a buffer pixel has its centre at
// ((x + 0.5)·scale, (y + 0.5)·scale). One pass writes each pixel of `dst`
// (at dstScale) as the mean of Taps bilinear samples of `src` (at srcScale)
// at the places c + (p − c)·scales[k], p the pixel's centre, with weights in
// 1/256 steps. Each sample's place is worked out from the pixel's own
// column, never from a neighbour's, so that a pixel comes out the same in
// every tile that computes it.
template <int Taps, class RowOut>
void ZoomFramePass(const ZoomFrameRows& src, int srcScale, const QRect& dst, int dstScale, QPointF c,
                   const double* scales, RowOut&& rowOut) {
    // Per tap: the source column of buffer column x is base + slope·x (32.32
    // fixed point); the source rows and their weight hold for a whole row.
    std::array<int64_t, Taps> base{}, slope{};
    for (int k = 0; k < Taps; ++k) {
        const double s = scales[k];
        const double origin =
            std::clamp((c.x() + (0.5 * dstScale - c.x()) * s) / srcScale - 0.5, -kZoomFrameFar, kZoomFrameFar);
        base[k] = int64_t(std::llround(origin * kZoomFrameOne));
        slope[k] = int64_t(std::llround(dstScale * s / srcScale * kZoomFrameOne));
    }
    for (int y = dst.top(); y <= dst.bottom(); ++y) {
        uint32_t* out = rowOut(y);
        std::array<const uint32_t*, Taps> low{}, high{};
        std::array<int, Taps> row{};
        std::array<uint64_t, Taps> wy{};
        std::array<bool, Taps> inside{};
        for (int k = 0; k < Taps; ++k) {
            const double place = (y + 0.5) * dstScale;
            const double v =
                std::clamp((c.y() + (place - c.y()) * scales[k]) / srcScale - 0.5, -kZoomFrameFar, kZoomFrameFar);
            row[k] = CIKernel::Sampler::FloorToInt(v);
            wy[k] = uint64_t(std::min(256.0, std::floor((v - row[k]) * 256 + 0.5)));
            inside[k] = src.RowsHold(row[k]);
            if (inside[k]) low[k] = src.Row(row[k]), high[k] = src.Row(row[k] + 1);
        }
        for (int x = dst.left(), i = 0; x <= dst.right(); ++x, ++i) {
            uint64_t sum = 0;
            for (int k = 0; k < Taps; ++k) {
                const int64_t u = base[k] + slope[k] * x;
                const int sx = int(u >> 32);
                const uint64_t wx = uint64_t((u >> 24) & 0xFF);
                uint32_t p00, p10, p01, p11;
                if (inside[k] && sx >= src.left && sx < src.right) {
                    const int at = sx - src.left;
                    p00 = low[k][at], p10 = low[k][at + 1], p01 = high[k][at], p11 = high[k][at + 1];
                } else {
                    p00 = src.At(sx, row[k]), p10 = src.At(sx + 1, row[k]);
                    p01 = src.At(sx, row[k] + 1), p11 = src.At(sx + 1, row[k] + 1);
                }
                const uint64_t lower = ZoomFrameLerp(ZoomFrameSpread(p00), ZoomFrameSpread(p10), wx);
                const uint64_t upper = ZoomFrameLerp(ZoomFrameSpread(p01), ZoomFrameSpread(p11), wx);
                sum += ZoomFrameLerp(lower, upper, wy[k]);
            }
            if constexpr (Taps == 4) sum = ((sum + 0x0002000200020002ull) >> 2) & kZoomFrameLaneMask;
            out[i] = ZoomFrameGather(sum);
        }
    }
}

// The pixels of a buffer at srcScale that a pass writing `dst` (at
// dstScale) reads with taps at scales from 1 down to minScale.
QRect ZoomFrameReads(const QRect& dst, int dstScale, QPointF c, double minScale, int srcScale) {
    const double x0 = (dst.left() + 0.5) * dstScale, x1 = (dst.right() + 0.5) * dstScale;
    const double y0 = (dst.top() + 0.5) * dstScale, y1 = (dst.bottom() + 0.5) * dstScale;
    auto scaled = [minScale](double p, double centre) { return centre + (p - centre) * minScale; };
    auto low = [&](double a, double b, double centre) {
        const double lowest = std::min({a, b, scaled(a, centre), scaled(b, centre)}) / srcScale - 0.5;
        return CIKernel::Sampler::FloorToInt(std::clamp(lowest, -kZoomFrameFar, kZoomFrameFar)) - 1;
    };
    auto high = [&](double a, double b, double centre) {
        const double highest = std::max({a, b, scaled(a, centre), scaled(b, centre)}) / srcScale - 0.5;
        return CIKernel::Sampler::FloorToInt(std::clamp(highest, -kZoomFrameFar, kZoomFrameFar)) + 2;
    };
    return QRect(QPoint(low(x0, x1, c.x()), low(y0, y1, c.y())), QPoint(high(x0, x1, c.x()), high(y0, y1, c.y())));
}

} // namespace

CIImageRef ZoomBlurFrame(const CIImageRef& input, QPointF c, double amount) {
    if (!input) return nullptr;
    const double f = std::isnan(amount) ? 0.0 : std::clamp(amount, 0.0, 100.0) / 100.0;
    const QRectF extent = input->extent();
    double reach = 0;
    for (const QPointF& corner : {extent.topLeft(), extent.topRight(), extent.bottomLeft(), extent.bottomRight()})
        reach = std::max(reach, std::hypot(corner.x() - c.x(), corner.y() - c.y()));
    const bool half = f * reach >= kZoomBlurFrameHalfFrom;
    // 64 scales σ^0 .. σ^63 down to 1 − f (never quite 0: a streak reaching
    // the centre itself would need infinitely many steps).
    const double sigma = std::pow(std::max(1.0 - f, 1.0 / 64), 1.0 / 63);
    // Pass j takes the scales σ_j^0 .. σ_j^3, σ_j = σ^(4^j): together the
    // passes give every power of σ from 0 to 63 once.
    std::array<std::array<double, 4>, 3> passScales{};
    for (int j = 0; j < 3; ++j) {
        const double step = std::pow(sigma, std::pow(4.0, j));
        for (int k = 0; k < 4; ++k) passScales[j][k] = std::pow(step, k);
    }
    auto renderer = [input, c, half, passScales](const QRect& region, QImage& into) {
        const double one[1] = {1.0};
        const int scale = half ? 2 : 1;
        auto intoRow = [&](int y) {
            return reinterpret_cast<uint32_t*>(into.scanLine(region.y() + region.height() - 1 - y));
        };
        // From the output back to the input: what each pass needs of the one before.
        const QRect outArea = half ? ZoomFrameReads(region, 1, c, 1.0, 2) : region;
        const QRect smallArea = ZoomFrameReads(outArea, scale, c, passScales[0][3], scale);
        const QRect midArea = ZoomFrameReads(smallArea, scale, c, passScales[1][3], scale);
        const QRect inputArea = half ? ZoomFrameReads(midArea, 2, c, passScales[2][3], 2) : midArea;
        const QRect sampled = half ? ZoomFrameReads(inputArea, 2, c, 1.0, 1) : ZoomFrameReads(midArea, 1, c, passScales[2][3], 1);
        const CIKernel::Sampler source(*input, sampled);
        ZoomFrameRows rows = ZoomFrameRowsOf(source);
        std::optional<ZoomFrameBuffer> reduced;
        if (half) {
            // Half resolution: each pixel the mean of a 2 × 2 block.
            reduced.emplace(inputArea, 0);
            ZoomFramePass<1>(rows, 1, inputArea, 2, c, one, [&](int y) { return reduced->Row(y); });
            rows = reduced->Rows();
        }
        ZoomFrameBuffer big(midArea, 1);
        ZoomFramePass<4>(rows, scale, midArea, scale, c, passScales[2].data(), [&](int y) { return big.Row(y); });
        ZoomFrameBuffer mid(smallArea, 2);
        ZoomFramePass<4>(big.Rows(), scale, smallArea, scale, c, passScales[1].data(), [&](int y) { return mid.Row(y); });
        if (!half) {
            ZoomFramePass<4>(mid.Rows(), 1, region, 1, c, passScales[0].data(), intoRow);
            return;
        }
        ZoomFrameBuffer small(outArea, 3);
        ZoomFramePass<4>(mid.Rows(), 2, outArea, 2, c, passScales[0].data(), [&](int y) { return small.Row(y); });
        ZoomFramePass<1>(small.Rows(), 2, region, 1, c, one, intoRow);
    };
    return CIImage::imageWithTileRenderer(extent, std::move(renderer));
}

} // namespace kavio::CocoaLibMod
