// The transition filters: a picture ("inputImage") turning into another
// ("inputTargetImage") while "inputTime" runs from 0 to 1.
#include "platform/imaging/CIBuiltInFilters.h"
#include "platform/imaging/CIKernels.h"

#include <cmath>

namespace kavio::CocoaLibMod {

namespace {

const QString kImage = QStringLiteral("inputImage");
const QString kTarget = QStringLiteral("inputTargetImage");
const QString kTime = QStringLiteral("inputTime");
const QStringList kTransition{QStringLiteral("CICategoryTransition"), QStringLiteral("CICategoryVideo"),
                              QStringLiteral("CICategoryStillImage"), QStringLiteral("CICategoryBuiltIn")};

// CIDissolveTransition: out = (1 − t)·A + t·B on premultiplied components
// (alpha included), A the input and B the target at the same place, places
// outside either image counting as transparent; t = inputTime limited to
// 0..1 (times outside come from callers that run past the ends), in steps
// of 1/65536, each result rounded. The output covers both extents. Default
// t = 0. No output without both images.
CIFilterDefinition DissolveTransition() {
    CIFilterDefinition d;
    d.name = QStringLiteral("CIDissolveTransition");
    d.categories = kTransition;
    d.inputs = {{kImage, CIValue::Kind::Image, CIValue()},
                {kTarget, CIValue::Kind::Image, CIValue()},
                {kTime, CIValue::Kind::Number, 0.0}};
    d.output = [](const CIFilterArguments& a) -> CIImageRef {
        const CIImageRef from = a.Image(kImage);
        const CIImageRef to = a.Image(kTarget);
        if (!from || !to) return nullptr;
        const uint32_t w = uint32_t(std::lround(CIKernel::Number(a, kTime, 0, 1, 0) * 65536));
        auto renderer = [from, to, w](const QRect& region, QImage& into) {
            from->RenderRegionInto(region, into);
            if (w == 0) return;
            const QImage target = to->RenderRegion(region);
            for (int row = 0; row < region.height(); ++row) {
                auto* out = reinterpret_cast<uint32_t*>(into.scanLine(row));
                const auto* in = reinterpret_cast<const uint32_t*>(target.constScanLine(row));
                for (int col = 0; col < region.width(); ++col) {
                    const uint32_t p = out[col], q = in[col];
                    uint32_t mixed = 0;
                    for (int shift = 0; shift < 32; shift += 8) {
                        const uint32_t x = (p >> shift) & 0xff, y = (q >> shift) & 0xff;
                        mixed |= ((x * (65536 - w) + y * w + 32768) >> 16) << shift;
                    }
                    out[col] = mixed;
                }
            }
        };
        return CIImage::imageWithTileRenderer(from->extent().united(to->extent()), std::move(renderer));
    };
    return d;
}

} // namespace

std::vector<CIFilterDefinition> TransitionFilterDefinitions() { return {DissolveTransition()}; }

} // namespace kavio::CocoaLibMod
