#include "platform/imaging/CIBloomFrame.h"

#include "platform/imaging/CIGaussian.h"
#include "platform/imaging/CISampler.h"
#include "platform/imaging/CoreImageFilter.h"
#include "platform/imaging/PixelPool.h"
#include "platform/imaging/VectorClones.h"
#include "runtime/RuntimeException.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>
#include <cmath>
#include <memory>
#include <limits>
#include <optional>

namespace kavio::CocoaLibMod {

namespace {

int BloomFrameFloorDiv(int a, int k) { return a >= 0 ? a / k : -((-a + k - 1) / k); }

// The blurred reduced copy of one tile, kept by each thread from frame to
// frame so that drawing a frame allocates little once sizes have been seen.
float* BloomFrameScratch(size_t floats) {
    thread_local std::unique_ptr<float[]> data;
    thread_local size_t size = 0;
    if (floats > size) data.reset(new float[floats]), size = floats;
    return data.get();
}

CIImageRef ExactBloom(const CIImageRef& input, double sigma, double intensity) {
    const CIFilterRef bloom = CIFilter::filterWithName(QStringLiteral("CIBloom"));
    bloom->setValueForKey(input, QStringLiteral("inputImage"));
    bloom->setValueForKey(sigma, QStringLiteral("inputRadius"));
    bloom->setValueForKey(intensity, QStringLiteral("inputIntensity"));
    return bloom->outputImage();
}

// Rows of glow are kept as three planes of `count` floats each (blue,
// green, red), so that the loops over a row vectorise.

// One row of the reduced copy's blur (components in 1/64ths of a step) as
// i · v per pixel: v the blurred colour over the blurred alpha, limited to
// 0..1 (0 where the alpha is 0).
KAVIO_VECTOR_CLONES
void GlowRow(const int16_t* blurred, float* glow, float i, int count) {
    using Shorts = int16_t __attribute__((vector_size(32)));
    using Floats = float __attribute__((vector_size(32)));
    float* blue = glow;
    float* green = glow + count;
    float* red = glow + 2 * ptrdiff_t(count);
    // Eight pixels at a time, their components gathered into one vector
    // each; the division and the limit are the same operations as the
    // pixel-by-pixel rest's.
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        Shorts q0, q1;
        std::memcpy(&q0, blurred + ptrdiff_t(x) * 4, sizeof q0);
        std::memcpy(&q1, blurred + ptrdiff_t(x) * 4 + 16, sizeof q1);
        const Floats b = __builtin_convertvector(__builtin_shufflevector(q0, q1, 0, 4, 8, 12, 16, 20, 24, 28), Floats);
        const Floats g = __builtin_convertvector(__builtin_shufflevector(q0, q1, 1, 5, 9, 13, 17, 21, 25, 29), Floats);
        const Floats r = __builtin_convertvector(__builtin_shufflevector(q0, q1, 2, 6, 10, 14, 18, 22, 26, 30), Floats);
        const Floats a = __builtin_convertvector(__builtin_shufflevector(q0, q1, 3, 7, 11, 15, 19, 23, 27, 31), Floats);
        const Floats toV = a > 0 ? i / (a > 0 ? a : 1) : 0;
        const Floats vb = b * toV, vg = g * toV, vr = r * toV;
        const Floats ob = vb < i ? vb : i, og = vg < i ? vg : i, orr = vr < i ? vr : i;
        std::memcpy(blue + x, &ob, sizeof ob);
        std::memcpy(green + x, &og, sizeof og);
        std::memcpy(red + x, &orr, sizeof orr);
    }
    for (; x < count; ++x) {
        const int16_t* p = blurred + ptrdiff_t(x) * 4;
        const float a = float(p[3]);
        const float toV = a > 0 ? i / a : 0.0f;
        const float vb = float(p[0]) * toV, vg = float(p[1]) * toV, vr = float(p[2]) * toV;
        blue[x] = vb < i ? vb : i;
        green[x] = vg < i ? vg : i;
        red[x] = vr < i ? vr : i;
    }
}

// out = low + wy · (high − low), `count` floats.
KAVIO_VECTOR_CLONES
void MixRows(const float* low, const float* high, float wy, float* out, int count) {
    for (int x = 0; x < count; ++x) out[x] = low[x] + wy * (high[x] - low[x]);
}

// A reduced row of glow (planes of `rowCount`) read between its pixels for
// each of `count` columns: out = row[at_j] + w_j · (row[at_j + 1] − row[at_j])
// in each plane (planes of `count`).
void SpreadRow(const float* row, int rowCount, const int* at, const float* weight, float* out, int count) {
    for (int c = 0; c < 3; ++c) {
        const float* plane = row + ptrdiff_t(c) * rowCount;
        float* to = out + ptrdiff_t(c) * count;
        for (int j = 0; j < count; ++j) {
            const float* g = plane + at[j];
            to[j] = g[0] + weight[j] * (g[1] - g[0]);
        }
    }
}

// The input pixels screened with their glow (planes blue, green, red): on
// premultiplied components c with alpha a, u + i·v·(1 − u) times a is
// c + i·v·(a − c), which lies between c and a (so never below 0; a
// transparent pixel stays 0); limited to a for components above their
// alpha; alpha kept.
KAVIO_VECTOR_CLONES
void BloomRow(const uint32_t* in, const float* blue, const float* green, const float* red, uint32_t* out, int count) {
    for (int x = 0; x < count; ++x) {
        const uint32_t p = in[x];
        const int al = int(p >> 24);
        const int b = int(p & 0xFF), g = int((p >> 8) & 0xFF), r = int((p >> 16) & 0xFF);
        const int ob = std::min(int(float(b) + blue[x] * float(al - b) + 0.5f), al);
        const int og = std::min(int(float(g) + green[x] * float(al - g) + 0.5f), al);
        const int orr = std::min(int(float(r) + red[x] * float(al - r) + 0.5f), al);
        out[x] = uint32_t(al) << 24 | uint32_t(orr) << 16 | uint32_t(og) << 8 | uint32_t(ob);
    }
}

// sums[i] += bytes[i] for `count` components.
KAVIO_VECTOR_CLONES
void AddBytes(uint32_t* sums, const uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i) sums[i] += bytes[i];
}

// The reduced copy's pixel (X, Y), the mean of the k × k block from (kX, kY)
// of the input (places outside it transparent), for the lines [from, to) of
// `small` (its scan lines from the top, the highest Y). Rows the sampler
// holds whole are added a row at a time; others pixel by pixel.
void ReduceLines(const CIKernel::Sampler& source, const QRect& whole, int k, QImage& small, int from, int to) {
    using Quad = uint32_t __attribute__((vector_size(16)));
    const int area = k * k;
    const int shift = std::countr_zero(unsigned(area)); // k is a power of two
    const QRect held = source.Area();
    const int x0 = whole.left() * k, x1 = (whole.right() + 1) * k; // input columns [x0, x1)
    const bool columnsHeld = held.left() <= x0 && held.right() >= x1 - 1;
    std::vector<uint32_t> sums(size_t(x1 - x0) * 4);
    for (int line = from; line < to; ++line) {
        const int y = whole.bottom() - line;
        auto* out = reinterpret_cast<uint32_t*>(small.scanLine(line));
        if (columnsHeld) {
            std::fill(sums.begin(), sums.end(), 0u);
            for (int dy = 0; dy < k; ++dy) {
                const int yy = y * k + dy;
                if (yy < held.top() || yy > held.bottom()) continue;
                AddBytes(sums.data(), reinterpret_cast<const uint8_t*>(source.Row(yy) + (x0 - source.Left())),
                         int(sums.size()));
            }
            const Quad half = {uint32_t(area / 2), uint32_t(area / 2), uint32_t(area / 2), uint32_t(area / 2)};
            for (int x = 0; x < whole.width(); ++x) {
                Quad sum = half;
                for (int dx = 0; dx < k; ++dx) {
                    Quad q;
                    std::memcpy(&q, sums.data() + size_t(x * k + dx) * 4, sizeof q);
                    sum += q;
                }
                sum >>= uint32_t(shift);
                out[x] = sum[0] | sum[1] << 8 | sum[2] << 16 | sum[3] << 24;
            }
            continue;
        }
        for (int x = whole.left(); x <= whole.right(); ++x) {
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < k; ++dy)
                for (int dx = 0; dx < k; ++dx) {
                    const uint32_t p = source.At(x * k + dx, y * k + dy);
                    for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
                }
            uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c) pixel |= ((sum[c] + uint32_t(area / 2)) >> shift) << (8 * c);
            out[x - whole.left()] = pixel;
        }
    }
}

} // namespace

CIImageRef BloomFrame(const CIImageRef& input, double sigma, double intensity) {
    if (!input) return nullptr;
    sigma = std::isnan(sigma) ? 10.0 : std::clamp(sigma, 0.0, 100.0);
    intensity = std::isnan(intensity) ? 0.5 : std::clamp(intensity, 0.0, 1.0);
    const QRect extent = CIImage::IntegralRect(input->extent());
    if (intensity == 0 || extent.isEmpty()) return ExactBloom(input, sigma, intensity);
    int k = 1;
    while (k < kBloomFrameMostReduction && sigma >= k * kBloomFrameReduceFrom) k *= 2;
    // Averaging blocks of k and reading back bilinearly blur by themselves,
    // as a Gaussian of variance k²/4 would (k²/12 and k²/6): the reduced
    // copy's blur makes up the rest.
    const double reducedSigma = k == 1 ? sigma : std::sqrt(sigma * sigma / (double(k) * k) - 0.25);
    const CIKernel::Gaussian g(reducedSigma);
    if (g.Reach() > CIKernel::kFixedReachLimit) return ExactBloom(input, sigma, intensity);
    const float i = float(intensity);
    // The reduced copy, made once for the whole frame (on the pixel pool)
    // rather than by every tile for its rows and their margins: reduced pixel
    // (X, Y) is the mean of the k × k block from (kX, kY), its centre at
    // ((X + 0.5)·k, (Y + 0.5)·k). Blocks outside `whole` hold no input pixel.
    // Without reduction it is the input's pixels, rendered once.
    const QRect whole(QPoint(BloomFrameFloorDiv(extent.left(), k), BloomFrameFloorDiv(extent.top(), k)),
                      QPoint(BloomFrameFloorDiv(extent.right(), k), BloomFrameFloorDiv(extent.bottom(), k)));
    QImage small;
    if (k == 1 && input->Bitmap() && CIImage::IntegralRect(input->extent()) == input->Bitmap()->rect()) {
        small = *input->Bitmap();
    } else if (k == 1) {
        CIContext::context()->RenderIntoImage(input, QRectF(whole), small);
    } else {
        small = QImage(whole.size(), QImage::Format_ARGB32_Premultiplied);
        if (small.isNull())
            throw RuntimeException(
                QStringLiteral("BloomFrame: no memory for %1 × %2 pixels").arg(whole.width()).arg(whole.height()));
        const CIKernel::Sampler source(*input, QRect(whole.x() * k, whole.y() * k, whole.width() * k, whole.height() * k));
        imaging::ForEachTile(whole.height(), int64_t(whole.width()) * k * k,
                             [&](int from, int to) { ReduceLines(source, whole, k, small, from, to); });
    }
    // The reduced copy as an image of its own, (0, 0) at the corner of `whole`.
    const CIImageRef smallImage = CIImage::imageWithCGImage(small);
    auto renderer = [input, g, k, i, whole, small, smallImage](const QRect& region, QImage& into) {
        // The reduced pixels the tile's pixels are read between.
        const QRect blurred(QPoint(BloomFrameFloorDiv(region.left(), k) - 1, BloomFrameFloorDiv(region.top(), k) - 1),
                            QPoint(BloomFrameFloorDiv(region.right(), k) + 1, BloomFrameFloorDiv(region.bottom(), k) + 1));
        // Without reduction the input's pixels are the copy's; else (or for a
        // region reaching past them) a sampler renders the input.
        const bool fromCopy = k == 1 && whole.contains(region);
        std::optional<CIKernel::Sampler> sampler;
        if (!fromCopy) sampler.emplace(*input, region);
        // The blur of `blurred`, rows from the lowest up, as i · v with v the
        // blurred colour over the blurred alpha (limited to 0..1): each row
        // the planes blue, green and red.
        const QRect within = blurred.translated(-whole.topLeft());
        const int rowFloats = blurred.width() * 3;
        float* glow = BloomFrameScratch(size_t(rowFloats) * size_t(blurred.height()));
        CIKernel::GaussianBandsFixed(*smallImage, within, g, [&](int first, int rows, const int16_t* data, int stride) {
            for (int j = 0; j < rows; ++j) {
                const int fromBottom = within.height() - 1 - (first + j);
                GlowRow(data + ptrdiff_t(j) * stride, glow + ptrdiff_t(fromBottom) * rowFloats, i, blurred.width());
            }
        });
        // Each column's place between the reduced columns, worked out once.
        const int width = region.width();
        std::vector<int> columnAt(size_t(width), 0);
        std::vector<float> columnWeight(size_t(width), 0.0f);
        for (int x = region.left(); x <= region.right(); ++x) {
            const double u = (x + 0.5) / k - 0.5;
            const int col = CIKernel::Sampler::FloorToInt(u);
            columnAt[size_t(x - region.left())] = col - blurred.left();
            columnWeight[size_t(x - region.left())] = float(u - col);
        }
        // Without reduction a glow row holds the tile's row (from its second
        // pixel on). With it, the two reduced rows a row lies between, spread
        // to the tile's width, and their mix.
        std::vector<float> spread(k == 1 ? 0 : size_t(width) * 9);
        float* spreadLow = spread.data();
        float* spreadHigh = spreadLow + ptrdiff_t(width) * 3;
        float* spreadMixed = spreadHigh + ptrdiff_t(width) * 3;
        int spreadRow = std::numeric_limits<int>::min();
        std::vector<uint32_t> sampled;
        const QRect held = sampler ? sampler->Area() : QRect();
        const bool rowsHeld = sampler && held.left() <= region.left() && held.right() >= region.right();
        for (int y = region.top(); y <= region.bottom(); ++y) {
            auto* out = reinterpret_cast<uint32_t*>(into.scanLine(region.bottom() - y));
            const double v = (y + 0.5) / k - 0.5;
            const int row = CIKernel::Sampler::FloorToInt(v);
            const float* low = glow + ptrdiff_t(row - blurred.top()) * rowFloats;
            // Planes of the glow row for the tile's columns.
            const float* blue = low + 1;
            ptrdiff_t plane = blurred.width();
            if (k != 1) {
                if (row != spreadRow) {
                    if (row == spreadRow + 1) {
                        std::swap(spreadLow, spreadHigh);
                    } else {
                        SpreadRow(low, blurred.width(), columnAt.data(), columnWeight.data(), spreadLow, width);
                    }
                    SpreadRow(low + rowFloats, blurred.width(), columnAt.data(), columnWeight.data(), spreadHigh, width);
                    spreadRow = row;
                }
                MixRows(spreadLow, spreadHigh, float(v - row), spreadMixed, width * 3);
                blue = spreadMixed;
                plane = width;
            }
            const uint32_t* in = nullptr;
            if (fromCopy) {
                in = reinterpret_cast<const uint32_t*>(small.constScanLine(whole.bottom() - y)) + (region.left() - whole.left());
            } else if (rowsHeld && y >= held.top() && y <= held.bottom()) {
                in = sampler->Row(y) + (region.left() - sampler->Left());
            } else {
                sampled.resize(size_t(width));
                for (int x = region.left(); x <= region.right(); ++x) sampled[size_t(x - region.left())] = sampler->At(x, y);
                in = sampled.data();
            }
            BloomRow(in, blue, blue + plane, blue + 2 * plane, out, width);
        }
    };
    return CIImage::imageWithTileRenderer(input->extent(), std::move(renderer));
}

} // namespace kavio::CocoaLibMod
