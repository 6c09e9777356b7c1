#include "platform/imaging/CIZoomPasses.h"

#include "platform/imaging/CISampler.h"
#include "platform/imaging/PortableKernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KAVIO_ZOOM_AVX2 1
#endif

namespace kavio::CocoaLibMod::CIKernel {

namespace {

// Pixels by Core Image column and row, premultiplied 0xAARRGGBB; places
// outside [left, right] × [bottom, top] read as transparent.
struct ZoomRows {
    int left = 0, right = -1, bottom = 0, top = -1;
    const uint32_t* bottomRow = nullptr;
    qsizetype step = 0; // pixels from a row to the one above it

    const uint32_t* Row(int y) const { return bottomRow + (y - bottom) * step; }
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

constexpr double kZoomFar = double(1 << 30);
constexpr double kZoomOne = 4294967296.0; // 1 in 32.32 fixed point

// Where the bilinear samples of a buffer (at srcScale full pixels a buffer
// pixel) lie for the places c + (p − c)·s of the pixels p of a buffer at
// dstScale: buffer pixel (x, y) at `scale` has its centre at ((x + 0.5)·scale,
// (y + 0.5)·scale). Each sample's place is worked out from the pixel's own
// column and row, never from a neighbour's, so that a pixel comes out the
// same in every tile that computes it.
class ZoomSampler {
public:
    ZoomSampler(int srcScale, int dstScale, QPointF c, double s)
        : srcScale_(srcScale), dstScale_(dstScale), c_(c), s_(s) {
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
    }
    int64_t Base() const { return base_; }
    int64_t Slope() const { return slope_; }
    int Row() const { return row_; }
    uint64_t WeightY() const { return wy_; }

private:
    int srcScale_, dstScale_;
    QPointF c_;
    double s_;
    int64_t base_ = 0, slope_ = 0;
    int row_ = 0;
    uint64_t wy_ = 0;
};

// Two premultiplied pixels widened to 16-bit lanes (blue, green, red, alpha
// of the first, then of the second): one vector multiply weighs both.
using ZoomPair = uint16_t __attribute__((vector_size(16)));
using ZoomPairBytes = uint8_t __attribute__((vector_size(8)));

[[gnu::always_inline]] inline ZoomPair ZoomWiden(const uint32_t* two) {
    ZoomPairBytes b;
    std::memcpy(&b, two, sizeof b);
    return __builtin_convertvector(b, ZoomPair);
}
[[gnu::always_inline]] inline void ZoomNarrow(ZoomPair p, uint32_t* two, int count) {
    const ZoomPairBytes b = __builtin_convertvector(p, ZoomPairBytes);
    if (count == 2)
        std::memcpy(two, &b, 2 * sizeof(uint32_t));
    else
        std::memcpy(two, &b, sizeof(uint32_t));
}
[[gnu::always_inline]] inline ZoomPair ZoomSplat(uint32_t w) {
    const uint16_t v = uint16_t(w);
    return ZoomPair{v, v, v, v, v, v, v, v};
}
// (a·(256 − w) + b·w + 128) / 256 on each lane.
[[gnu::always_inline]] inline ZoomPair ZoomMix(ZoomPair a, ZoomPair aWeight, ZoomPair b, ZoomPair bWeight) {
    return (a * aWeight + b * bWeight + ZoomSplat(128)) >> 8;
}

// {256 − w four times, w four times} for w = 0..256: the weights of a pixel
// and of its right-hand neighbour read as one pair.
const ZoomPair* ZoomPairWeights() {
    static const std::array<ZoomPair, 257> table = [] {
        std::array<ZoomPair, 257> t{};
        for (uint32_t w = 0; w <= 256; ++w) {
            const uint16_t a = uint16_t(256 - w), b = uint16_t(w);
            t[w] = ZoomPair{a, a, a, a, b, b, b, b};
        }
        return t;
    }();
    return table.data();
}

#ifdef KAVIO_ZOOM_AVX2
// The loops below for processors with AVX2: four pixels to an instruction,
// each lane worked out by the same integer operations as the portable loops
// (products of 8-bit components and weights up to 256 fit 16 bits), so the
// bytes are the same.

// Rows l and h mixed by 256 − wy and wy into 16-bit components, four pixels
// at a time; answers how many pixels were done (a multiple of four).
__attribute__((target("avx2"))) int ZoomMixRowsAvx2(const uint32_t* l, const uint32_t* h, uint16_t* out, int n,
                                                    uint32_t wy) {
    const __m256i wl = _mm256_set1_epi16(short(256 - wy)), wh = _mm256_set1_epi16(short(wy));
    const __m256i half = _mm256_set1_epi16(128);
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(l + k)));
        const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + k)));
        const __m256i m = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, wl), _mm256_mullo_epi16(b, wh)), half);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + size_t(k) * 4), _mm256_srli_epi16(m, 8));
    }
    return k;
}

// A sampler's mixed row and where its samples lie (see ZoomRowSampler).
struct ZoomMixedRow {
    const uint16_t* mixed;
    int first;
    int64_t base, slope;
};

// The samples of columns x .. x + 3, as ZoomRowSampler::Pair takes them for
// x and x + 2: [x, x + 1 | x + 2, x + 3] in 16-bit components.
__attribute__((target("avx2"))) inline __m256i ZoomQuadAvx2(const ZoomMixedRow& r, int x, const ZoomPair* weights) {
    const int64_t u0 = r.base + r.slope * x, u1 = u0 + r.slope, u2 = u1 + r.slope, u3 = u2 + r.slope;
    auto at = [&](int64_t u) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.mixed + size_t(int(u >> 32) - r.first) * 4));
    };
    auto weight = [&](int64_t u) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&weights[(u >> 24) & 0xFF])); };
    // Each 128-bit half holds a pixel and its right-hand neighbour, weighed.
    const __m256i a = _mm256_mullo_epi16(_mm256_set_m128i(at(u2), at(u0)), _mm256_set_m128i(weight(u2), weight(u0)));
    const __m256i b = _mm256_mullo_epi16(_mm256_set_m128i(at(u3), at(u1)), _mm256_set_m128i(weight(u3), weight(u1)));
    const __m256i sum = _mm256_add_epi16(_mm256_unpacklo_epi64(a, b), _mm256_unpackhi_epi64(a, b));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
}

// Four pixels of 16-bit components packed to 8 bits, in order.
__attribute__((target("avx2"))) inline void ZoomStoreQuadAvx2(__m256i v, uint32_t* to) {
    const __m128i packed = _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), packed);
}

// One row of a pass (see ZoomPass), four pixels at a time from x0 on: each
// the mix of the near sample (or, without `near`, the pixel of `own` itself)
// weighing 256 − farWeight and the far one weighing farWeight; or, with
// farWeight 256 and neither, the far sample alone. Answers the first column
// not done.
__attribute__((target("avx2"))) int ZoomPassRowAvx2(const ZoomMixedRow& far, const ZoomMixedRow* near,
                                                    const uint32_t* own, uint32_t farWeight, uint32_t* out, int x0,
                                                    int x1) {
    static const ZoomPair* weights = ZoomPairWeights();
    const __m256i wFar = _mm256_set1_epi16(short(farWeight)), wNear = _mm256_set1_epi16(short(256 - farWeight));
    const __m256i half = _mm256_set1_epi16(128);
    int x = x0;
    if (!near && !own) {
        for (; x + 3 <= x1; x += 4) ZoomStoreQuadAvx2(ZoomQuadAvx2(far, x, weights), out + (x - x0));
        return x;
    }
    for (; x + 3 <= x1; x += 4) {
        const __m256i n = near ? ZoomQuadAvx2(*near, x, weights)
                               : _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(own + (x - x0))));
        const __m256i f = ZoomQuadAvx2(far, x, weights);
        const __m256i m = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(n, wNear), _mm256_mullo_epi16(f, wFar)), half);
        ZoomStoreQuadAvx2(_mm256_srli_epi16(m, 8), out + (x - x0));
    }
    return x;
}
#endif

// Bilinear samples, as ZoomSampler places them, of a buffer (at srcScale)
// at the places c + (p − c)·s of the pixels p of a buffer at dstScale, a row
// at a time: the row's two source rows are first mixed by their weight over
// the columns the row reads (widened, in the calling thread's scratch slot),
// and each sample is then one mix of two neighbours of that row. A sample
// depends only on its pixel's column and row, never on the tile.
class ZoomRowSampler {
public:
    ZoomRowSampler(const ZoomRows& src, int srcScale, int dstScale, QPointF c, double s, int x0, int x1, int slot)
        : src_(src), rowPlace_(srcScale, dstScale, c, s) {
        base_ = rowPlace_.Base(), slope_ = rowPlace_.Slope();
        // Columns read by x0..x1 + 1 (the last pair may run one past x1).
        first_ = Column(x0);
        const int last = Column(x1 + 1) + 1;
        thread_local std::array<std::unique_ptr<uint16_t[]>, 2> scratch;
        thread_local std::array<size_t, 2> sizes{};
        const size_t n = size_t(last - first_ + 2) * 4;
        if (n > sizes[size_t(slot)]) scratch[size_t(slot)].reset(new uint16_t[n]), sizes[size_t(slot)] = n;
        mixed_ = scratch[size_t(slot)].get();
        count_ = last - first_ + 1;
    }

    void SetRow(int y) {
        rowPlace_.SetRow(y);
        const int row = rowPlace_.Row();
        const uint32_t wy = uint32_t(rowPlace_.WeightY());
        auto rowOf = [&](int r) { return r >= src_.bottom && r <= src_.top ? src_.Row(r) : nullptr; };
        const uint32_t* low = rowOf(row);
        const uint32_t* high = rowOf(row + 1);
        // Columns outside the source read as transparent.
        const int from = std::max(first_, src_.left), to = std::min(first_ + count_ - 1, src_.right);
        if ((!low && !high) || from > to) {
            std::memset(mixed_, 0, size_t(count_) * 4 * sizeof(uint16_t));
            return;
        }
        if (from > first_) std::memset(mixed_, 0, size_t(from - first_) * 4 * sizeof(uint16_t));
        if (to < first_ + count_ - 1)
            std::memset(mixed_ + size_t(to + 1 - first_) * 4, 0, size_t(first_ + count_ - 1 - to) * 4 * sizeof(uint16_t));
        const ZoomPair wLow = ZoomSplat(256 - wy), wHigh = ZoomSplat(wy);
        uint16_t* out = mixed_ + size_t(from - first_) * 4;
        const ptrdiff_t at = from - src_.left;
        const uint32_t* l = low ? low + at : nullptr;
        const uint32_t* h = high ? high + at : nullptr;
        const int n = to - from + 1;
        int k = 0;
        if (l && h) {
#ifdef KAVIO_ZOOM_AVX2
            if (KernelsUseAvx2()) k = ZoomMixRowsAvx2(l, h, out, n, wy);
#endif
            for (; k + 2 <= n; k += 2) {
                const ZoomPair m = ZoomMix(ZoomWiden(l + k), wLow, ZoomWiden(h + k), wHigh);
                std::memcpy(out + size_t(k) * 4, &m, sizeof m);
            }
        } else {
            // One of the rows lies outside: it weighs nothing.
            const uint32_t* only = l ? l : h;
            const ZoomPair w = l ? wLow : wHigh;
            for (; k + 2 <= n; k += 2) {
                const ZoomPair m = (ZoomWiden(only + k) * w + ZoomSplat(128)) >> 8;
                std::memcpy(out + size_t(k) * 4, &m, sizeof m);
            }
        }
        if (k < n) {
            const uint32_t one[2] = {l ? l[k] : 0u, 0u}, other[2] = {h ? h[k] : 0u, 0u};
            const ZoomPair m = ZoomMix(ZoomWiden(one), wLow, ZoomWiden(other), wHigh);
            std::memcpy(out + size_t(k) * 4, &m, 4 * sizeof(uint16_t));
        }
    }

    // The samples for columns x and x + 1 of the row set.
    [[gnu::always_inline]] ZoomPair Pair(int x) const {
        static const ZoomPair* weights = ZoomPairWeights();
        const int64_t u0 = base_ + slope_ * x, u1 = u0 + slope_;
        ZoomPair a, b;
        std::memcpy(&a, mixed_ + size_t(int(u0 >> 32) - first_) * 4, sizeof a);
        std::memcpy(&b, mixed_ + size_t(int(u1 >> 32) - first_) * 4, sizeof b);
        a *= weights[(u0 >> 24) & 0xFF];
        b *= weights[(u1 >> 24) & 0xFF];
        const ZoomPair left = __builtin_shufflevector(a, b, 0, 1, 2, 3, 8, 9, 10, 11);
        const ZoomPair right = __builtin_shufflevector(a, b, 4, 5, 6, 7, 12, 13, 14, 15);
        return (left + right + ZoomSplat(128)) >> 8;
    }

#ifdef KAVIO_ZOOM_AVX2
    ZoomMixedRow Mixed() const { return {mixed_, first_, base_, slope_}; }
#endif

private:
    int Column(int x) const { return int((base_ + slope_ * x) >> 32); }

    const ZoomRows& src_;
    ZoomSampler rowPlace_;
    int64_t base_ = 0, slope_ = 0;
    int first_ = 0, count_ = 0;
    uint16_t* mixed_ = nullptr;
};

// Each pixel of `dst` the bilinear sample of `src` at its own place scaled
// by `s` about c (a change of resolution when the scales differ): two
// samples at a time, each row's source rows mixed once.
template <class RowOut>
void ZoomResample(const ZoomRows& src, int srcScale, const QRect& dst, int dstScale, QPointF c, double s,
                  RowOut&& rowOut) {
    const int x0 = dst.left(), x1 = dst.right();
    ZoomRowSampler far(src, srcScale, dstScale, c, s, x0, x1, 0);
    [[maybe_unused]] const bool avx2 = KernelsUseAvx2();
    for (int y = dst.top(); y <= dst.bottom(); ++y) {
        uint32_t* out = rowOut(y);
        far.SetRow(y);
        int x = x0;
#ifdef KAVIO_ZOOM_AVX2
        if (avx2) x = ZoomPassRowAvx2(far.Mixed(), nullptr, nullptr, 256, out, x0, x1);
#endif
        for (; x < x1; x += 2) ZoomNarrow(far.Pair(x), out + (x - x0), 2);
        if (x == x1) ZoomNarrow(far.Pair(x), out + (x - x0), 1);
    }
}

// Each pixel's own value in a row of `src` (transparent outside), as pairs.
class ZoomOwnRow {
public:
    ZoomOwnRow(const ZoomRows& src, int x0, int x1) : src_(src), x0_(x0), x1_(x1) {
        thread_local std::unique_ptr<uint32_t[]> scratch;
        thread_local size_t size = 0;
        const size_t n = size_t(x1 - x0 + 2);
        if (n > size) scratch.reset(new uint32_t[n]), size = n;
        copy_ = scratch.get();
    }
    void SetRow(int y) {
        if (y >= src_.bottom && y <= src_.top && x0_ >= src_.left && x1_ <= src_.right) {
            row_ = src_.Row(y) + (x0_ - src_.left);
            return;
        }
        for (int x = x0_; x <= x1_; ++x) copy_[x - x0_] = src_.At(x, y);
        row_ = copy_;
    }
    // Pixels i and i + 1 from x0 (`count` of them, 1 or 2).
    [[gnu::always_inline]] ZoomPair Pair(int i, int count) const {
        if (count == 2) return ZoomWiden(row_ + i);
        const uint32_t one[2] = {row_[i], 0u};
        return ZoomWiden(one);
    }

    // The row set, from x0 on.
    const uint32_t* Pixels() const { return row_; }

private:
    const ZoomRows& src_;
    int x0_, x1_;
    uint32_t* copy_ = nullptr;
    const uint32_t* row_ = nullptr;
};

// One pass at one resolution: each pixel of `dst` the mix of the samples at
// its place scaled by nearScale and by farScale about c, the far one
// weighing farWeight / 256 (a near scale of 1 reads the pixel itself).
template <class RowOut>
void ZoomPass(const ZoomRows& src, int scale, const QRect& dst, QPointF c, const ZoomPlan::Pass& pass,
              RowOut&& rowOut) {
    const int x0 = dst.left(), x1 = dst.right();
    ZoomRowSampler far(src, scale, scale, c, pass.farScale, x0, x1, 0);
    const ZoomPair wFar = ZoomSplat(pass.farWeight), wNear = ZoomSplat(256 - pass.farWeight);
    [[maybe_unused]] const bool avx2 = KernelsUseAvx2();
    if (pass.nearScale != 1) {
        ZoomRowSampler near(src, scale, scale, c, pass.nearScale, x0, x1, 1);
        for (int y = dst.top(); y <= dst.bottom(); ++y) {
            uint32_t* out = rowOut(y);
            near.SetRow(y), far.SetRow(y);
            int x = x0;
#ifdef KAVIO_ZOOM_AVX2
            if (avx2) {
                const ZoomMixedRow n = near.Mixed();
                x = ZoomPassRowAvx2(far.Mixed(), &n, nullptr, pass.farWeight, out, x0, x1);
            }
#endif
            for (; x < x1; x += 2) ZoomNarrow(ZoomMix(near.Pair(x), wNear, far.Pair(x), wFar), out + (x - x0), 2);
            if (x == x1) ZoomNarrow(ZoomMix(near.Pair(x), wNear, far.Pair(x), wFar), out + (x - x0), 1);
        }
        return;
    }
    ZoomOwnRow own(src, x0, x1);
    for (int y = dst.top(); y <= dst.bottom(); ++y) {
        uint32_t* out = rowOut(y);
        own.SetRow(y), far.SetRow(y);
        int x = x0;
#ifdef KAVIO_ZOOM_AVX2
        if (avx2) x = ZoomPassRowAvx2(far.Mixed(), nullptr, own.Pixels(), pass.farWeight, out, x0, x1);
#endif
        for (; x < x1; x += 2) ZoomNarrow(ZoomMix(own.Pair(x - x0, 2), wNear, far.Pair(x), wFar), out + (x - x0), 2);
        if (x == x1) ZoomNarrow(ZoomMix(own.Pair(x - x0, 1), wNear, far.Pair(x), wFar), out + (x - x0), 1);
    }
}

// The ends of each streak weighed as n evenly spaced samples weigh them:
// each pixel of `region` in `into` (the mean along its streak) mixed with the
// input at its place and at the streak's far end.
template <class RowOut>
void ZoomEnds(const ZoomRows& input, const QRect& region, QPointF c, double f, RowOut&& rowOut) {
    const int x0 = region.left(), x1 = region.right();
    ZoomRowSampler end(input, 1, 1, c, 1 - f, x0, x1, 0);
    ZoomOwnRow own(input, x0, x1);
    const double far2 = 63.0 * 63.0 / (f * f);
    for (int y = region.top(); y <= region.bottom(); ++y) {
        uint32_t* out = rowOut(y);
        end.SetRow(y), own.SetRow(y);
        const double dy = c.y() - (y + 0.5);
        // The weight of each end, in 1/256: 128 / n for n samples (streaks
        // longer than 63 pixels take all 64, with no root to work out).
        auto weight = [&](int x) -> uint16_t {
            const double dx = c.x() - (x + 0.5), d2 = dx * dx + dy * dy;
            if (d2 > far2) return 2;
            const double n = std::min(64.0, std::ceil(f * std::sqrt(d2)) + 1);
            return uint16_t(std::lround(128 / n));
        };
        for (int x = x0; x <= x1; x += 2) {
            const int count = std::min(2, x1 - x + 1);
            const uint16_t e0 = weight(x), e1 = count == 2 ? weight(x + 1) : uint16_t(0);
            const ZoomPair e{e0, e0, e0, e0, e1, e1, e1, e1};
            uint32_t* at = out + (x - x0);
            const uint32_t mean[2] = {at[0], count == 2 ? at[1] : 0u};
            const ZoomPair sum = ZoomWiden(mean) * (ZoomSplat(256) - e - e) + (own.Pair(x - x0, count) + end.Pair(x)) * e;
            ZoomNarrow((sum + ZoomSplat(128)) >> 8, at, count);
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
    // never less than a pixel of the resolution worked at (for frames,
    // kZoomFrameStep pixels: one pass fewer for the short streaks).
    const double even = std::min(64.0, std::ceil(longest) + 1);
    const double least = plan.half ? 2.0 : reduce ? kZoomFrameStep : 1.0;
    const double step = std::max(least, longest / std::max(1.0, even - 1));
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
