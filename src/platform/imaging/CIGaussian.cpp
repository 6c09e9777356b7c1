#include "platform/imaging/CIGaussian.h"

#include "platform/imaging/CISampler.h"
#include "platform/imaging/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kavio::CocoaLibMod::CIKernel {

// ---- Gaussian --------------------------------------------------------------

Gaussian::Gaussian(double sigma) {
    sigma_ = std::isfinite(sigma) && sigma >= 0.01 ? sigma : 0;
    reach_ = sigma_ == 0 ? 0 : int(std::ceil(3 * sigma_));
    double sum = 0;
    for (int k = -reach_; k <= reach_; ++k) sum += sigma_ == 0 ? 1.0 : std::exp(-double(k) * k / (2 * sigma_ * sigma_));
    sum_ = sum;
    for (int k = 0; k <= reach_; ++k) weights_.push_back(float(Weight(k)));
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

} // namespace kavio::CocoaLibMod::CIKernel
