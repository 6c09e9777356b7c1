#include "platform/imaging/CIGaussian.h"

#include "platform/imaging/CISampler.h"
#include "platform/imaging/PortableKernels.h"
#include "platform/imaging/VectorClones.h"
#include "runtime/RuntimeException.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace kavio::CocoaLibMod::CIKernel {

// ---- Gaussian --------------------------------------------------------------

Gaussian::Gaussian(double sigma) {
    sigma_ = std::isfinite(sigma) && sigma >= 0.01 ? sigma : 0;
    reach_ = sigma_ == 0 ? 0 : int(std::ceil(3 * sigma_));
    double sum = 0;
    for (int k = -reach_; k <= reach_; ++k) sum += sigma_ == 0 ? 1.0 : std::exp(-double(k) * k / (2 * sigma_ * sigma_));
    sum_ = sum;
    for (int k = 0; k <= reach_; ++k) weights_.push_back(float(Weight(k)));
    fixed_.assign(size_t(reach_) + 1, 0);
    int64_t rest = 32768;
    for (int k = 1; k <= reach_; ++k) {
        fixed_[size_t(k)] = int16_t(std::lround(Weight(k) * 32768));
        rest -= 2 * int64_t(fixed_[size_t(k)]);
    }
    fixed_[0] = int16_t(std::clamp<int64_t>(rest, 0, 32767));
}

double Gaussian::Weight(int k) const {
    if (k < -reach_ || k > reach_) return 0;
    if (sigma_ == 0) return 1;
    return std::exp(-double(k) * k / (2 * sigma_ * sigma_)) / sum_;
}

namespace {

// ---- inner loops -----------------------------------------------------------

KAVIO_VECTOR_CLONES
void AddRow(float* acc, const uint8_t* in, float w, int n) {
    for (int i = 0; i < n; ++i) acc[i] += w * float(in[i]);
}

KAVIO_VECTOR_CLONES
void AddPair(float* acc, const uint8_t* a, const uint8_t* b, float w, int n) {
    for (int i = 0; i < n; ++i) acc[i] += w * float(int(a[i]) + int(b[i]));
}

// o[i] = Σ_k w(|k|) c[i + 4k] for k = −r..r, the taps paired.
KAVIO_VECTOR_CLONES
void PairedTaps(float* o, const float* c, const float* w, int r, int n) {
    for (int i = 0; i < n; ++i) o[i] = w[0] * c[i];
    for (int k = 1; k <= r; ++k) {
        const float wk = w[k];
        const float* left = c - 4 * k;
        const float* right = c + 4 * k;
        for (int i = 0; i < n; ++i) o[i] += wk * (left[i] + right[i]);
    }
}

// o[i] = Σ_k w(|k|) c[i + 4k] for k = lo..hi, one tap at a time.
KAVIO_VECTOR_CLONES
void Taps(float* o, const float* c, const float* w, int lo, int hi, int n) {
    for (int i = 0; i < n; ++i) o[i] = 0;
    for (int k = lo; k <= hi; ++k) {
        const float wk = w[std::abs(k)];
        const float* from = c + 4 * k;
        for (int i = 0; i < n; ++i) o[i] += wk * from[i];
    }
}

// ---- fixed point -----------------------------------------------------------

// x · w / 32768 rounded to the nearest whole number (halves up): x and w
// 16-bit, neither negative (one rounding multiply of the high halves on
// vector units).
inline int16_t MulRound(int16_t x, int16_t w) {
    const int32_t p = int32_t(x) * int32_t(w);
    return int16_t(((p >> 14) + 1) >> 1);
}

// The same rounded product for twice the component (x up to 510 · 128,
// which needs all 16 bits unsigned): x · w / 65536 as the high half of the
// product, plus one where the low half is at least a half (the form the
// vectoriser finds for sums of 8-bit rows).
inline uint16_t MulRoundWide(uint16_t x, uint16_t w) {
    const auto high = uint16_t((uint32_t(x) * w) >> 16);
    const auto halfLow = uint16_t(uint16_t(uint32_t(x) * w) >> 15);
    return uint16_t(high + halfLow);
}

// acc[i] = Σ_k w(|k|) rows[k][i] · 64 for k = −r..r (rows[k] at
// rows + r + k; a row outside the input is one of zeros), the rows k above
// and below added before the multiply. The sums are never negative: they
// are taken as unsigned here. One call does a whole column strip, in blocks
// whose sums stay in registers while the rows are added.
// ColumnSums16 for the components [from, n), one at a time (the rest after
// whole blocks).
void ColumnSumsFrom(uint16_t* acc, const uint8_t* const* mid, const uint16_t* w, int r, int from, int n) {
    for (int i = from; i < n; ++i) {
        uint16_t v = MulRoundWide(uint16_t(mid[0][i] << 7), w[0]);
        for (int k = 1; k <= r; ++k) v = uint16_t(v + MulRoundWide(uint16_t((mid[k][i] + mid[-k][i]) << 7), w[k]));
        acc[i] = v;
    }
}

KAVIO_VECTOR_CLONES
void ColumnSums16(uint16_t* __restrict acc, const uint8_t* const* rows, const uint16_t* w, int r, int n) {
    constexpr int kBlock = 64;
    const uint8_t* const* mid = rows + r;
    int i0 = 0;
    for (; i0 + kBlock <= n; i0 += kBlock) {
        uint16_t s[kBlock];
        const uint8_t* c = mid[0] + i0;
        for (int i = 0; i < kBlock; ++i) s[i] = MulRoundWide(uint16_t(c[i] << 7), w[0]);
        for (int k = 1; k <= r; ++k) {
            const uint8_t* a = mid[k] + i0;
            const uint8_t* b = mid[-k] + i0;
            const uint16_t wk = w[k];
            for (int i = 0; i < kBlock; ++i) s[i] = uint16_t(s[i] + MulRoundWide(uint16_t((a[i] + b[i]) << 7), wk));
        }
        for (int i = 0; i < kBlock; ++i) acc[i0 + i] = s[i];
    }
    ColumnSumsFrom(acc, mid, w, r, i0, n);
}

// o[i] = Σ_k w(|k|) c[i + 4k], the taps paired (a column sum is at most
// 255 · 64 and half a unit for each of its r + 1 products, so a pair fits
// 15 bits). Pairs of taps that only reach columns in which every sum is 0
// (neither k nor −k in [lo, hi]) add nothing and are left out, which gives
// the same sums as taking them.
KAVIO_VECTOR_CLONES
void PairedTaps16(int16_t* __restrict o, const int16_t* c, const int16_t* w, int r, int lo, int hi, int n) {
    if (lo <= 0 && hi >= 0) {
        for (int i = 0; i < n; ++i) o[i] = MulRound(c[i], w[0]);
    } else {
        for (int i = 0; i < n; ++i) o[i] = 0;
    }
    for (int k = 1; k <= r; ++k) {
        if (!(k >= lo && k <= hi) && !(-k >= lo && -k <= hi)) continue;
        const int16_t wk = w[k];
        const int16_t* left = c - 4 * k;
        const int16_t* right = c + 4 * k;
        for (int i = 0; i < n; ++i) o[i] = int16_t(o[i] + MulRound(int16_t(left[i] + right[i]), wk));
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same two loops written for AVX2, sixty-four components at a time with
// their sums held in registers while the rows or taps are added (the
// vectoriser keeps them in memory); the same operations, so the same
// results as the loops above. Chosen once, where the processor has AVX2.
#define KAVIO_GAUSSIAN_AVX2 1

__attribute__((target("avx2"))) inline __m256i MulRoundWide8(__m256i x, __m256i w) {
    return _mm256_add_epi16(_mm256_mulhi_epu16(x, w), _mm256_srli_epi16(_mm256_mullo_epi16(x, w), 15));
}

// Four vectors of sums, sixty-four 16-bit components, stored from `to` on.
__attribute__((target("avx2"))) inline void StoreBlock(void* to, __m256i s0, __m256i s1, __m256i s2, __m256i s3) {
    auto* at = static_cast<__m256i*>(to);
    _mm256_storeu_si256(at, s0);
    _mm256_storeu_si256(at + 1, s1);
    _mm256_storeu_si256(at + 2, s2);
    _mm256_storeu_si256(at + 3, s3);
}

__attribute__((target("avx2"))) inline __m256i Widened(const uint8_t* from) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
}

__attribute__((target("avx2"))) inline __m256i PairSum(const uint8_t* a, const uint8_t* b, __m256i w) {
    return MulRoundWide8(_mm256_slli_epi16(_mm256_add_epi16(Widened(a), Widened(b)), 7), w);
}

__attribute__((target("avx2"))) void ColumnSums16Avx2(uint16_t* acc, const uint8_t* const* rows, const uint16_t* w,
                                                       int r, int n) {
    const uint8_t* const* mid = rows + r;
    int i0 = 0;
    for (; i0 + 64 <= n; i0 += 64) {
        const __m256i w0 = _mm256_set1_epi16(short(w[0]));
        const uint8_t* c = mid[0] + i0;
        __m256i s0 = MulRoundWide8(_mm256_slli_epi16(Widened(c), 7), w0);
        __m256i s1 = MulRoundWide8(_mm256_slli_epi16(Widened(c + 16), 7), w0);
        __m256i s2 = MulRoundWide8(_mm256_slli_epi16(Widened(c + 32), 7), w0);
        __m256i s3 = MulRoundWide8(_mm256_slli_epi16(Widened(c + 48), 7), w0);
        for (int k = 1; k <= r; ++k) {
            const __m256i wk = _mm256_set1_epi16(short(w[k]));
            const uint8_t* a = mid[k] + i0;
            const uint8_t* b = mid[-k] + i0;
            s0 = _mm256_add_epi16(s0, PairSum(a, b, wk));
            s1 = _mm256_add_epi16(s1, PairSum(a + 16, b + 16, wk));
            s2 = _mm256_add_epi16(s2, PairSum(a + 32, b + 32, wk));
            s3 = _mm256_add_epi16(s3, PairSum(a + 48, b + 48, wk));
        }
        StoreBlock(acc + i0, s0, s1, s2, s3);
    }
    ColumnSumsFrom(acc, mid, w, r, i0, n);
}

__attribute__((target("avx2"))) inline __m256i Loaded(const int16_t* from) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
}

__attribute__((target("avx2"))) inline __m256i TapPair(const int16_t* left, const int16_t* right, __m256i w) {
    return _mm256_mulhrs_epi16(_mm256_add_epi16(Loaded(left), Loaded(right)), w);
}

__attribute__((target("avx2"))) void PairedTaps16Avx2(int16_t* o, const int16_t* c, const int16_t* w, int r, int lo,
                                                       int hi, int n) {
    const bool centre = lo <= 0 && hi >= 0;
    int i0 = 0;
    for (; i0 + 64 <= n; i0 += 64) {
        __m256i s0 = _mm256_setzero_si256(), s1 = s0, s2 = s0, s3 = s0;
        if (centre) {
            const __m256i w0 = _mm256_set1_epi16(w[0]);
            s0 = _mm256_mulhrs_epi16(Loaded(c + i0), w0);
            s1 = _mm256_mulhrs_epi16(Loaded(c + i0 + 16), w0);
            s2 = _mm256_mulhrs_epi16(Loaded(c + i0 + 32), w0);
            s3 = _mm256_mulhrs_epi16(Loaded(c + i0 + 48), w0);
        }
        for (int k = 1; k <= r; ++k) {
            if (!(k >= lo && k <= hi) && !(-k >= lo && -k <= hi)) continue;
            const __m256i wk = _mm256_set1_epi16(w[k]);
            const int16_t* left = c - 4 * k + i0;
            const int16_t* right = c + 4 * k + i0;
            s0 = _mm256_add_epi16(s0, TapPair(left, right, wk));
            s1 = _mm256_add_epi16(s1, TapPair(left + 16, right + 16, wk));
            s2 = _mm256_add_epi16(s2, TapPair(left + 32, right + 32, wk));
            s3 = _mm256_add_epi16(s3, TapPair(left + 48, right + 48, wk));
        }
        StoreBlock(o + i0, s0, s1, s2, s3);
    }
    // The rest: each component by itself, as the portable loops take it.
    PairedTaps16(o + i0, c + i0, w, r, lo, hi, n - i0);
}

#endif

void ColumnSumsFixed(uint16_t* acc, const uint8_t* const* rows, const uint16_t* w, int r, int n) {
#ifdef KAVIO_GAUSSIAN_AVX2
    if (KernelsUseAvx2()) return ColumnSums16Avx2(acc, rows, w, r, n);
#endif
    ColumnSums16(acc, rows, w, r, n);
}

void PairedTapsFixed(int16_t* o, const int16_t* c, const int16_t* w, int r, int lo, int hi, int n) {
#ifdef KAVIO_GAUSSIAN_AVX2
    if (KernelsUseAvx2()) return PairedTaps16Avx2(o, c, w, r, lo, hi, n);
#endif
    PairedTaps16(o, c, w, r, lo, hi, n);
}

// Along one row: out pixel x = Σ_k w(k) sums(x + r + k), where only the
// sums' columns [c0, c1) can be non-zero. Works in chunks that stay in the
// first-level cache; a chunk near the non-zero columns' ends (or far from
// them: a wide blur of a small picture) takes only the taps that reach them.
void RowPass(float* out, const float* sums, const float* w, int r, int width, int c0, int c1) {
    constexpr int kChunk = 128; // pixels
    for (int from = 0; from < width; from += kChunk) {
        const int m = std::min(kChunk, width - from);
        const int lo = std::max(-r, c0 - (from + m - 1) - r);
        const int hi = std::min(r, c1 - 1 - from - r);
        float* o = out + ptrdiff_t(from) * 4;
        const float* c = sums + ptrdiff_t(from + r) * 4;
        if (lo == -r && hi == r)
            PairedTaps(o, c, w, r, m * 4);
        else if (lo <= hi)
            Taps(o, c, w, lo, hi, m * 4);
        else
            std::fill(o, o + m * 4, 0.0f);
    }
}

// Sums of the weights w(lo) .. w(hi).
double WeightSum(const Gaussian& g, int lo, int hi) {
    double s = 0;
    for (int k = std::max(lo, -g.Reach()); k <= std::min(hi, g.Reach()); ++k) s += g.Weight(k);
    return s;
}

// Columns are summed in strips of this many bytes, so that the input rows a
// strip reads stay in the cache while the band's rows are summed.
constexpr int kStripBytes = 2048;
// Floats of one band of column sums (rows of the region, margins included).
constexpr int64_t kBandFloats = int64_t(1) << 17;

} // namespace

void GaussianBands(const CIImage& input, const QRect& region, const Gaussian& g, bool withinInput,
                   const BandSink& sink) {
    if (region.isEmpty()) return;
    const int r = g.Reach();
    const int w = region.width(), h = region.height();
    const int left = region.x() - r; // Core Image column of the column sums' first pixel
    const int span = w + 2 * r;
    const Sampler source(input, region.adjusted(-r, -r, r, r));
    const QRect area = source.Area().intersected(region.adjusted(-r, -r, r, r));
    const QRect inside = CIImage::IntegralRect(input.extent());
    const int c0 = area.isEmpty() ? 0 : area.x() - left;             // first column that can be non-zero
    const int c1 = area.isEmpty() ? 0 : area.x() + area.width() - left; // one past the last
    const std::vector<float>& wt = g.Weights();

    // Within the input: 1 / (the sum of the weights over the places inside).
    std::vector<float> columnScale;
    if (withinInput) {
        columnScale.resize(size_t(w));
        for (int x = 0; x < w; ++x) {
            const int cx = region.x() + x;
            const double s = WeightSum(g, inside.x() - cx, inside.x() + inside.width() - 1 - cx);
            columnScale[size_t(x)] = s > 0 ? float(1 / s) : 0.0f;
        }
    }

    const int band = int(std::clamp<int64_t>(kBandFloats / (int64_t(span) * 4), 1, 64));
    std::vector<float> sums(size_t(std::min(band, h)) * size_t(span) * 4);
    std::vector<float> out(size_t(std::min(band, h)) * size_t(w) * 4);
    const int stripPixels = kStripBytes / 4;
    for (int first = 0; first < h; first += band) {
        const int rows = std::min(band, h - first);
        std::fill(sums.begin(), sums.begin() + ptrdiff_t(rows) * span * 4, 0.0f);
        // Down the columns: sums(x, y) = Σ_j w(j) in(x, y + j).
        for (int s0 = c0; s0 < c1; s0 += stripPixels) {
            const int s1 = std::min(c1, s0 + stripPixels);
            const int n = (s1 - s0) * 4;
            for (int j = 0; j < rows; ++j) {
                const int y = region.y() + h - 1 - (first + j);
                float* acc = sums.data() + (ptrdiff_t(j) * span + s0) * 4;
                auto row = [&](int k) -> const uint8_t* {
                    const int yy = y + k;
                    if (yy < area.y() || yy >= area.y() + area.height()) return nullptr;
                    return reinterpret_cast<const uint8_t*>(source.Row(yy) + (left + s0 - source.Left()));
                };
                if (const uint8_t* mid = row(0)) AddRow(acc, mid, wt[0], n);
                for (int k = 1; k <= r; ++k) {
                    const uint8_t* up = row(k);
                    const uint8_t* down = row(-k);
                    if (up && down)
                        AddPair(acc, up, down, wt[size_t(k)], n);
                    else if (up || down)
                        AddRow(acc, up ? up : down, wt[size_t(k)], n);
                }
            }
        }
        // Along the rows, then the within-input scale.
        for (int j = 0; j < rows; ++j) {
            float* o = out.data() + ptrdiff_t(j) * w * 4;
            RowPass(o, sums.data() + ptrdiff_t(j) * span * 4, wt.data(), r, w, c0, c1);
            if (!withinInput) continue;
            const int y = region.y() + h - 1 - (first + j);
            const double rs = WeightSum(g, inside.y() - y, inside.y() + inside.height() - 1 - y);
            const float rowScale = rs > 0 ? float(1 / rs) : 0.0f;
            for (int x = 0; x < w; ++x) {
                const float f = rowScale * columnScale[size_t(x)];
                for (int c = 0; c < 4; ++c) o[x * 4 + c] *= f;
            }
        }
        sink(first, rows, out.data(), w * 4);
    }
}

namespace {

// Bytes of one band of fixed-point column sums.
constexpr int64_t kFixedBandBytes = int64_t(1) << 18;
// Bytes of input row per strip of columns: the rows a strip of a band reads
// stay in the first-level cache.
constexpr int kFixedStripBytes = 512;

} // namespace

void GaussianBandsFixed(const CIImage& input, const QRect& region, const Gaussian& g, const FixedBandSink& sink) {
    if (region.isEmpty()) return;
    const int r = g.Reach();
    if (r > kFixedReachLimit)
        throw InvalidArgumentException(QStringLiteral("GaussianBandsFixed: a reach of %1 beyond %2").arg(r).arg(kFixedReachLimit));
    const int w = region.width(), h = region.height();
    const int left = region.x() - r; // Core Image column of the column sums' first pixel
    const int span = w + 2 * r;
    const Sampler source(input, region.adjusted(-r, -r, r, r));
    const QRect area = source.Area().intersected(region.adjusted(-r, -r, r, r));
    const int c0 = area.isEmpty() ? 0 : area.x() - left;
    const int c1 = area.isEmpty() ? 0 : area.x() + area.width() - left;
    const std::vector<int16_t>& wt = g.FixedWeights();
    const std::vector<uint16_t> weightsU(wt.begin(), wt.end());
    // The rows a column sum reads, from k = −r on; rows outside the input read zeros.
    std::vector<const uint8_t*> rowsRead(size_t(2 * r + 1));
    static const std::array<uint8_t, kFixedStripBytes> zeros{};

    const int band = int(std::clamp<int64_t>(kFixedBandBytes / (int64_t(span) * 8), 1, 64));
    std::vector<int16_t> sums(size_t(std::min(band, h)) * size_t(span) * 4);
    std::vector<int16_t> out(size_t(std::min(band, h)) * size_t(w) * 4);
    const int stripPixels = kFixedStripBytes / 4;
    for (int first = 0; first < h; first += band) {
        const int rows = std::min(band, h - first);
        // Columns outside [c0, c1) hold no input: their sums are 0.
        for (int j = 0; j < rows; ++j) {
            int16_t* row = sums.data() + ptrdiff_t(j) * span * 4;
            std::fill(row, row + ptrdiff_t(c0) * 4, int16_t(0));
            std::fill(row + ptrdiff_t(std::max(c0, c1)) * 4, row + ptrdiff_t(span) * 4, int16_t(0));
        }
        // Down the columns: sums(x, y) = Σ_j w(j) in(x, y + j), in 1/64ths.
        for (int s0 = c0; s0 < c1; s0 += stripPixels) {
            const int s1 = std::min(c1, s0 + stripPixels);
            const int n = (s1 - s0) * 4;
            for (int j = 0; j < rows; ++j) {
                const int y = region.y() + h - 1 - (first + j);
                for (int k = -r; k <= r; ++k) {
                    const int yy = y + k;
                    const bool inside = yy >= area.y() && yy < area.y() + area.height();
                    rowsRead[size_t(k + r)] =
                        inside ? reinterpret_cast<const uint8_t*>(source.Row(yy) + (left + s0 - source.Left())) : zeros.data();
                }
                // The same memory as unsigned (what the column pass writes).
                auto* acc = reinterpret_cast<uint16_t*>(sums.data() + (ptrdiff_t(j) * span + s0) * 4);
                ColumnSumsFixed(acc, rowsRead.data(), weightsU.data(), r, n);
            }
        }
        // Along the rows, in chunks that stay in the first-level cache; a
        // chunk takes only the taps that reach non-zero columns.
        constexpr int kChunk = 128; // pixels
        for (int j = 0; j < rows; ++j) {
            const int16_t* rowSums = sums.data() + ptrdiff_t(j) * span * 4;
            int16_t* o = out.data() + ptrdiff_t(j) * w * 4;
            for (int from = 0; from < w; from += kChunk) {
                const int m = std::min(kChunk, w - from);
                const int lo = std::max(-r, c0 - (from + m - 1) - r);
                const int hi = std::min(r, c1 - 1 - from - r);
                PairedTapsFixed(o + ptrdiff_t(from) * 4, rowSums + ptrdiff_t(from + r) * 4, wt.data(), r, lo, hi, m * 4);
            }
        }
        sink(first, rows, out.data(), w * 4);
    }
}

namespace {

void FixedTo8Portable(const int16_t* from, uint32_t* to, int count) {
    for (int i = 0; i < count; ++i) {
        const int16_t* v = from + ptrdiff_t(i) * 4;
        const uint32_t a = std::min<uint32_t>(uint32_t(v[3] + 32) >> 6, 255);
        const uint32_t b = std::min<uint32_t>(uint32_t(v[0] + 32) >> 6, a);
        const uint32_t gr = std::min<uint32_t>(uint32_t(v[1] + 32) >> 6, a);
        const uint32_t re = std::min<uint32_t>(uint32_t(v[2] + 32) >> 6, a);
        to[i] = a << 24 | re << 16 | gr << 8 | b;
    }
}

#ifdef KAVIO_GAUSSIAN_AVX2
// Eight pixels at a time: rounded, packed to bytes with saturation (alpha
// limited to 255), the colours limited to their pixel's alpha byte.
__attribute__((target("avx2"))) void FixedTo8Avx2(const int16_t* from, uint32_t* to, int count) {
    const __m256i half = _mm256_set1_epi16(32);
    const __m256i alphas = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7, 7,
                                            7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i low = _mm256_srli_epi16(_mm256_add_epi16(Loaded(from + ptrdiff_t(i) * 4), half), 6);
        const __m256i high = _mm256_srli_epi16(_mm256_add_epi16(Loaded(from + ptrdiff_t(i) * 4 + 16), half), 6);
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8);
        const __m256i pixels = _mm256_min_epu8(bytes, _mm256_shuffle_epi8(bytes, alphas));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), pixels);
    }
    FixedTo8Portable(from + ptrdiff_t(i) * 4, to + i, count - i);
}
#endif

} // namespace

void FixedTo8(const int16_t* from, uint32_t* to, int count) {
#ifdef KAVIO_GAUSSIAN_AVX2
    if (KernelsUseAvx2()) return FixedTo8Avx2(from, to, count);
#endif
    FixedTo8Portable(from, to, count);
}

} // namespace kavio::CocoaLibMod::CIKernel
