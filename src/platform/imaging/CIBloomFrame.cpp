#include "platform/imaging/CIBloomFrame.h"

#include "platform/imaging/CIGaussian.h"
#include "platform/imaging/CISampler.h"
#include "platform/imaging/CoreImageFilter.h"
#include "platform/imaging/PixelPool.h"
#include "runtime/RuntimeException.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>
#include <cmath>
#include <memory>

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

} // namespace

CIImageRef BloomFrame(const CIImageRef& input, double sigma, double intensity) {
    if (!input) return nullptr;
    sigma = std::isnan(sigma) ? 10.0 : std::clamp(sigma, 0.0, 100.0);
    intensity = std::isnan(intensity) ? 0.5 : std::clamp(intensity, 0.0, 1.0);
    int k = 1;
    while (k < 8 && 2 * k * 3 <= sigma) k *= 2;
    const QRect extent = CIImage::IntegralRect(input->extent());
    if (k == 1 || intensity == 0 || extent.isEmpty()) return ExactBloom(input, sigma, intensity);
    const CIKernel::Gaussian g(sigma / k);
    const float i = float(intensity);
    // The reduced copy, made once for the whole frame (on the pixel pool)
    // rather than by every tile for its rows and their margins: reduced pixel
    // (X, Y) is the mean of the k × k block from (kX, kY), its centre at
    // ((X + 0.5)·k, (Y + 0.5)·k). Blocks outside `whole` hold no input pixel.
    const QRect whole(QPoint(BloomFrameFloorDiv(extent.left(), k), BloomFrameFloorDiv(extent.top(), k)),
                      QPoint(BloomFrameFloorDiv(extent.right(), k), BloomFrameFloorDiv(extent.bottom(), k)));
    QImage small(whole.size(), QImage::Format_ARGB32_Premultiplied);
    if (small.isNull())
        throw RuntimeException(QStringLiteral("BloomFrame: no memory for %1 × %2 pixels").arg(whole.width()).arg(whole.height()));
    {
        const CIKernel::Sampler source(*input, QRect(whole.x() * k, whole.y() * k, whole.width() * k, whole.height() * k));
        const int area = k * k;
        uchar* bits = small.bits();
        const qsizetype bytesPerLine = small.bytesPerLine();
        // Lines are the small picture's scan lines, from its top (highest Y).
        imaging::ForEachTile(whole.height(), int64_t(whole.width()) * area, [&](int from, int to) {
            for (int line = from; line < to; ++line) {
                const int y = whole.bottom() - line;
                auto* out = reinterpret_cast<uint32_t*>(bits + bytesPerLine * line);
                for (int x = whole.left(); x <= whole.right(); ++x) {
                    uint32_t sum[4] = {0, 0, 0, 0};
                    for (int dy = 0; dy < k; ++dy)
                        for (int dx = 0; dx < k; ++dx) {
                            const uint32_t p = source.At(x * k + dx, y * k + dy);
                            for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
                        }
                    uint32_t pixel = 0;
                    for (int c = 0; c < 4; ++c) pixel |= ((sum[c] + uint32_t(area / 2)) / uint32_t(area)) << (8 * c);
                    out[x - whole.left()] = pixel;
                }
            }
        });
    }
    // The reduced copy as an image of its own, (0, 0) at the corner of `whole`.
    const CIImageRef smallImage = CIImage::imageWithCGImage(small);
    auto renderer = [input, g, k, i, whole, smallImage](const QRect& region, QImage& into) {
        // The reduced pixels the tile's pixels are read between.
        const QRect blurred(QPoint(BloomFrameFloorDiv(region.left(), k) - 1, BloomFrameFloorDiv(region.top(), k) - 1),
                            QPoint(BloomFrameFloorDiv(region.right(), k) + 1, BloomFrameFloorDiv(region.bottom(), k) + 1));
        const CIKernel::Sampler source(*input, region);
        // The blur of `blurred`, rows from the lowest up.
        const QRect within = blurred.translated(-whole.topLeft());
        const int rowFloats = blurred.width() * 4;
        float* blur = BloomFrameScratch(size_t(rowFloats) * size_t(blurred.height()));
        CIKernel::GaussianBands(*smallImage, within, g, false, [&](int first, int rows, const float* data, int stride) {
            for (int j = 0; j < rows; ++j) {
                const int fromBottom = within.height() - 1 - (first + j);
                std::copy_n(data + ptrdiff_t(j) * stride, rowFloats, blur + ptrdiff_t(fromBottom) * rowFloats);
            }
        });
        // Each column's place between the reduced columns, worked out once.
        const size_t width = size_t(region.width());
        std::vector<int> columnAt(width);
        std::vector<float> columnWeight(width);
        for (int x = region.left(); x <= region.right(); ++x) {
            const double u = (x + 0.5) / k - 0.5;
            const int col = CIKernel::Sampler::FloorToInt(u);
            columnAt[size_t(x - region.left())] = (col - blurred.left()) * 4;
            columnWeight[size_t(x - region.left())] = float(u - col);
        }
        static const std::array<float, 256> reciprocal = [] {
            std::array<float, 256> r{};
            for (int a = 1; a < 256; ++a) r[size_t(a)] = 1.0f / float(a);
            return r;
        }();
        using Lanes = float __attribute__((vector_size(16)));
        using Ints = int32_t __attribute__((vector_size(16)));
        const QRect held = source.Area();
        const bool rowsHeld = held.left() <= region.left() && held.right() >= region.right();
        for (int y = region.top(); y <= region.bottom(); ++y) {
            auto* out = reinterpret_cast<uint32_t*>(into.scanLine(region.bottom() - y));
            const double v = (y + 0.5) / k - 0.5;
            const int row = CIKernel::Sampler::FloorToInt(v);
            const float wy = float(v - row);
            const float* low = blur + ptrdiff_t(row - blurred.top()) * rowFloats;
            const float* high = low + rowFloats;
            const uint32_t* in = rowsHeld && y >= held.top() && y <= held.bottom()
                                     ? source.Row(y) + (region.left() - source.Left())
                                     : nullptr;
            for (int x = region.left(), j = 0; x <= region.right(); ++x, ++j) {
                const uint32_t p = in ? in[j] : source.At(x, y);
                const int al = int(p >> 24);
                if (al == 0) {
                    out[j] = 0;
                    continue;
                }
                const float wx = columnWeight[size_t(j)];
                const int at = columnAt[size_t(j)];
                Lanes l0, l1, h0, h1;
                std::memcpy(&l0, low + at, sizeof l0);
                std::memcpy(&l1, low + at + 4, sizeof l1);
                std::memcpy(&h0, high + at, sizeof h0);
                std::memcpy(&h1, high + at + 4, sizeof h1);
                const Lanes b = (1 - wy) * ((1 - wx) * l0 + wx * l1) + wy * ((1 - wx) * h0 + wx * h1);
                const float ba = b[3];
                const float toU = reciprocal[size_t(al)], toV = ba > 0 ? 1.0f / ba : 0.0f;
                const Ints pi = {int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF), 0};
                const Lanes scaled = __builtin_convertvector(pi, Lanes) * toU;
                const Lanes uc = scaled < 1.0f ? scaled : Lanes{1, 1, 1, 1};
                const Lanes bv = b * toV;
                const Lanes vc = bv < 0.0f ? Lanes{} : (bv > 1.0f ? Lanes{1, 1, 1, 1} : bv);
                const Ints r = __builtin_convertvector((uc + i * vc * (1 - uc)) * float(al) + 0.5f, Ints);
                uint32_t pixel = uint32_t(al) << 24;
                for (int c = 0; c < 3; ++c) pixel |= uint32_t(std::clamp(r[c], 0, al)) << (8 * c);
                out[j] = pixel;
            }
        }
    };
    return CIImage::imageWithTileRenderer(input->extent(), std::move(renderer));
}

} // namespace kavio::CocoaLibMod
