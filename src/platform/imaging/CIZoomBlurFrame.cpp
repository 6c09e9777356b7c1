/*
 * Plans a zoom blur once, then returns an image whose tiles are rendered from that plan.
 */
#include "platform/imaging/CIZoomBlurFrame.h"

#include <algorithm>
#include <cmath>

namespace kavio::CocoaLibMod {

CIImageRef ZoomBlurFrame(const CIImageRef& input, QPointF c, double amount) {
    if (!input) return nullptr;
    // NaN would pass through std::clamp unchanged, so it becomes 0; 250 clamps to 100, giving 1.0.
    const double f = std::isnan(amount) ? 0.0 : std::clamp(amount, 0.0, 100.0) / 100.0;
    const CIKernel::ZoomPlan plan = CIKernel::PlanZoom(input->extent(), c, f, 6, true, false);
    // Captured by value because the renderer can outlive this call.
    auto renderer = [input, plan](const QRect& region, QImage& into) {
        CIKernel::RenderZoomTile(*input, plan, region, into);
    };
    return CIImage::imageWithTileRenderer(input->extent(), std::move(renderer));
}

} // namespace kavio::CocoaLibMod
