// The motion filter classes: blurs along a line (motion) and towards a
// centre (zoom). What each input means, and the range its kernel limits it
// to, is in platform/imaging/CIMotionFilters.cpp.
//
// Threads, failures and ownership as ZbCoreImage::ZbCIFilter: a constructor
// raises ZbCocoaUtil::CocoaException when the Core Image filter is missing.
#pragma once

#include "coreimage/filters/ZbCIFilter.h"

namespace kavio {

// "CIMotionBlur": the picture smeared along a direction.
class ZbCIMotionBlur : public ZbCoreImage::ZbCIFilter {
public:
    static constexpr const char* kFullTypeName = "ZbCIMotionBlur";
    ZbCIMotionBlur();
    // Direction, radians.
    void inputAngle(float v) { SetValueForKey(double(v), QStringLiteral("inputAngle")); }
    // Blur length, pixels.
    void inputRadius(float v) { SetValueForKey(double(v), QStringLiteral("inputRadius")); }
};

// "CIZoomBlur": the picture streaked towards a centre.
class ZbCIZoomBlur : public ZbCoreImage::ZbCIFilter {
public:
    static constexpr const char* kFullTypeName = "ZbCIZoomBlur";
    ZbCIZoomBlur();
    // Zoom amount, pixels.
    void inputAmount(float v) { SetValueForKey(double(v), QStringLiteral("inputAmount")); }
    // Centre: pixels, or fractions of the input size when relative.
    void inputCenter(float x, float y, bool isRelative) {
        SetValueForKey(std::make_shared<ZbCoreImage::PointVector>(x, y, isRelative), QStringLiteral("inputCenter"));
    }
};

} // namespace kavio
