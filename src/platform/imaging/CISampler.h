// Reading an input image by place, for the kernels whose output pixel comes
// from other places of the input (geometry, blurs, edges): a Sampler over
// the input region a tile needs.
//
// Places are Core Image's (y upwards); pixel (x, y) covers [x, x + 1) ×
// [y, y + 1).
//
// Threads: a Sampler is made and read by one tile.
// Failures: rendering a computed input may raise (CIImage::RenderRegion).
#pragma once

#include "platform/imaging/CoreImage.h"

#include <QtCore/QRect>
#include <QtGui/QImage>
#include <cstdint>

namespace kavio::CocoaLibMod::CIKernel {

// Input pixels by place: straight from the input's own pixels when it is
// made from pixels, else from one render of the part of `needed` that lies
// in the input. Places outside the area read as transparent.
class Sampler {
public:
    Sampler(const CIImage& input, const QRect& needed);

    // The pixel (x, y): premultiplied 0xAARRGGBB.
    uint32_t At(int x, int y) const {
        if (x < area_.x() || y < area_.y() || x > area_.right() || y > area_.bottom()) return 0;
        return Row(y)[x - area_.x()];
    }
    // True when the 2 × 2 block from (x, y) to (x + 1, y + 1) lies inside.
    bool HoldsBlock(int x, int y) const {
        return x >= area_.x() && y >= area_.y() && x + 1 <= area_.right() && y + 1 <= area_.bottom();
    }
    // The pixels of Core Image row y (inside the area), from the area's left
    // edge on.
    const uint32_t* Row(int y) const {
        return reinterpret_cast<const uint32_t*>(pixels_.constScanLine(area_.y() + area_.height() - 1 - y));
    }
    int Left() const { return area_.x(); }
    // The places held; others read as transparent.
    const QRect& Area() const { return area_; }

private:
    QImage pixels_;
    QRect area_;
};

} // namespace kavio::CocoaLibMod::CIKernel
