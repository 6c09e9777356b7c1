#include "platform/imaging/CISampler.h"

namespace kavio::CocoaLibMod::CIKernel {

Sampler::Sampler(const CIImage& input, const QRect& needed) {
    if (const QImage* bitmap = input.Bitmap()) {
        pixels_ = *bitmap;
        area_ = QRect(0, 0, bitmap->width(), bitmap->height());
        return;
    }
    area_ = needed.intersected(CIImage::IntegralRect(input.extent()));
    if (!area_.isEmpty()) pixels_ = input.RenderRegion(area_);
}

} // namespace kavio::CocoaLibMod::CIKernel
