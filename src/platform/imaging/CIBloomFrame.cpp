#include "platform/imaging/CIBloomFrame.h"

#include "platform/imaging/CIGaussian.h"
#include "platform/imaging/CISampler.h"
#include "platform/imaging/CoreImageFilter.h"

#include <algorithm>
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
    if (k == 1 || intensity == 0) return ExactBloom(input, sigma, intensity);
    const CIKernel::Gaussian g(sigma / k);
    const float i = float(intensity);
    auto renderer = [input, g, k, i](const QRect& region, QImage& into) {
        const int reach = g.Reach();
        // Reduced pixel (X, Y) is the mean of the k × k block from (kX, kY);
        // its centre lies at ((X + 0.5)·k, (Y + 0.5)·k).
        const QRect blurred(QPoint(BloomFrameFloorDiv(region.left(), k) - 1, BloomFrameFloorDiv(region.top(), k) - 1),
                            QPoint(BloomFrameFloorDiv(region.right(), k) + 1, BloomFrameFloorDiv(region.bottom(), k) + 1));
        const QRect reduced = blurred.adjusted(-reach, -reach, reach, reach);
        const CIKernel::Sampler source(*input, QRect(reduced.x() * k, reduced.y() * k, reduced.width() * k, reduced.height() * k));
        QImage small(reduced.size(), QImage::Format_ARGB32_Premultiplied);
        const int area = k * k;
        for (int y = reduced.top(); y <= reduced.bottom(); ++y) {
            auto* out = reinterpret_cast<uint32_t*>(small.scanLine(reduced.bottom() - y));
            for (int x = reduced.left(); x <= reduced.right(); ++x) {
                uint32_t sum[4] = {0, 0, 0, 0};
                for (int dy = 0; dy < k; ++dy)
                    for (int dx = 0; dx < k; ++dx) {
                        const uint32_t p = source.At(x * k + dx, y * k + dy);
                        for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
                    }
                uint32_t pixel = 0;
                for (int c = 0; c < 4; ++c) pixel |= ((sum[c] + uint32_t(area / 2)) / uint32_t(area)) << (8 * c);
                out[x - reduced.left()] = pixel;
            }
        }
        // The reduced copy as an image of its own, (0, 0) at the reduced
        // area's corner; the blur of `blurred`, rows from the lowest up.
        const CIImageRef smallImage = CIImage::imageWithCGImage(small);
        const QRect within = blurred.translated(-reduced.topLeft());
        const int rowFloats = blurred.width() * 4;
        float* blur = BloomFrameScratch(size_t(rowFloats) * size_t(blurred.height()));
        CIKernel::GaussianBands(*smallImage, within, g, false, [&](int first, int rows, const float* data, int stride) {
            for (int j = 0; j < rows; ++j) {
                const int fromBottom = within.height() - 1 - (first + j);
                std::copy_n(data + ptrdiff_t(j) * stride, rowFloats, blur + ptrdiff_t(fromBottom) * rowFloats);
            }
        });
        for (int y = region.top(); y <= region.bottom(); ++y) {
            auto* out = reinterpret_cast<uint32_t*>(into.scanLine(region.bottom() - y));
            const double v = (y + 0.5) / k - 0.5;
            const int row = CIKernel::Sampler::FloorToInt(v);
            const float wy = float(v - row);
            const float* low = blur + ptrdiff_t(row - blurred.top()) * rowFloats;
            const float* high = low + rowFloats;
            for (int x = region.left(); x <= region.right(); ++x) {
                const uint32_t p = source.At(x, y);
                const int al = int(p >> 24);
                if (al == 0) {
                    out[x - region.left()] = 0;
                    continue;
                }
                const double u = (x + 0.5) / k - 0.5;
                const int col = CIKernel::Sampler::FloorToInt(u);
                const float wx = float(u - col);
                const int at = (col - blurred.left()) * 4;
                float b[4];
                for (int c = 0; c < 4; ++c)
                    b[c] = (1 - wy) * ((1 - wx) * low[at + c] + wx * low[at + 4 + c]) +
                           wy * ((1 - wx) * high[at + c] + wx * high[at + 4 + c]);
                const float ba = b[3];
                const float toU = 1.0f / float(al), toV = ba > 0 ? 1.0f / ba : 0.0f;
                uint32_t pixel = uint32_t(al) << 24;
                for (int c = 0; c < 3; ++c) {
                    const float uc = std::min(1.0f, float((p >> (8 * c)) & 0xFF) * toU);
                    const float vc = std::clamp(b[c] * toV, 0.0f, 1.0f);
                    pixel |= uint32_t(CIKernel::Round8((uc + i * vc * (1 - uc)) * float(al), al)) << (8 * c);
                }
                out[x - region.left()] = pixel;
            }
        }
    };
    return CIImage::imageWithTileRenderer(input->extent(), std::move(renderer));
}

} // namespace kavio::CocoaLibMod
