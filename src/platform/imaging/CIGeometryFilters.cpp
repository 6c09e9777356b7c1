// The geometry filters: each output pixel sampled from the input at the
// place a transform maps it back to.
#include "platform/imaging/CIBuiltInFilters.h"
#include "platform/imaging/CIKernels.h"
#include "platform/imaging/CISampler.h"

#include <algorithm>
#include <cmath>

namespace kavio::CocoaLibMod {

namespace {

using CIKernel::Mix;

const QString kCIGeometryFiltersImage = QStringLiteral("inputImage");

bool Finite(const QTransform& t) {
    for (const double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
        if (!std::isfinite(v)) return false;
    return true;
}

// CIAffineTransform: the input moved by inputTransform (Core Image space, y
// upwards). The output covers the transformed extent; the pixel whose centre
// is p takes the input at T⁻¹(p), interpolated bilinearly between the four
// nearest pixel centres on premultiplied values (weights in 1/256 steps),
// places outside the input counting as transparent. Default the identity
// (neutral). A transform that cannot be inverted, or holds a value that is
// not finite, gives an empty image.
CIFilterDefinition AffineTransform() {
    CIFilterDefinition d;
    d.name = QStringLiteral("CIAffineTransform");
    d.categories = {QStringLiteral("CICategoryGeometryAdjustment"), QStringLiteral("CICategoryVideo"),
                    QStringLiteral("CICategoryStillImage"), QStringLiteral("CICategoryBuiltIn")};
    d.inputs = {{kCIGeometryFiltersImage, CIValue::Kind::Image, CIValue()},
                {QStringLiteral("inputTransform"), CIValue::Kind::Transform, NSAffinTransform::transform()}};
    d.output = [](const CIFilterArguments& a) -> CIImageRef {
        const CIImageRef input = a.Image(kCIGeometryFiltersImage);
        if (!input) return nullptr;
        const QTransform t = a.Transform(QStringLiteral("inputTransform")).ToQTransform();
        bool invertible = false;
        const QTransform back = t.inverted(&invertible);
        if (!Finite(t) || !invertible || !Finite(back))
            return CIImage::imageWithTileRenderer(QRectF(), [](const QRect&, QImage& into) { into.fill(0); });
        auto renderer = [input, back](const QRect& region, QImage& into) {
            const QRect needed = CIImage::IntegralRect(back.mapRect(QRectF(region))).adjusted(-1, -1, 1, 1);
            const CIKernel::Sampler source(*input, needed);
            // T⁻¹ of a pixel centre (px, py): (m11 px + m21 py + dx, m12 px + m22 py + dy).
            const double m11 = back.m11(), m12 = back.m12(), m21 = back.m21(), m22 = back.m22();
            const double dx = back.dx(), dy = back.dy();
            for (int row = 0; row < region.height(); ++row) {
                auto* out = reinterpret_cast<uint32_t*>(into.scanLine(row));
                const double cy = region.y() + region.height() - 1 - row + 0.5;
                for (int col = 0; col < region.width(); ++col) {
                    const double cx = region.x() + col + 0.5;
                    // Far outside any image: still transparent, without overflow.
                    constexpr double kFar = double(1 << 30);
                    const double u = std::clamp(m11 * cx + m21 * cy + dx - 0.5, -kFar, kFar);
                    const double v = std::clamp(m12 * cx + m22 * cy + dy - 0.5, -kFar, kFar);
                    const double fu = std::floor(u), fv = std::floor(v);
                    const int x = int(fu), y = int(fv);
                    const int wx = int((u - fu) * 256), wy = int((v - fv) * 256);
                    if (source.HoldsBlock(x, y)) {
                        const uint32_t* low = source.Row(y) + (x - source.Left());
                        const uint32_t* high = source.Row(y + 1) + (x - source.Left());
                        out[col] = Mix(low[0], low[1], high[0], high[1], wx, wy);
                    } else {
                        out[col] = Mix(source.At(x, y), source.At(x + 1, y), source.At(x, y + 1),
                                       source.At(x + 1, y + 1), wx, wy);
                    }
                }
            }
        };
        return CIImage::imageWithTileRenderer(t.mapRect(input->extent()), std::move(renderer));
    };
    return d;
}

} // namespace

std::vector<CIFilterDefinition> GeometryFilterDefinitions() { return {AffineTransform()}; }

} // namespace kavio::CocoaLibMod
