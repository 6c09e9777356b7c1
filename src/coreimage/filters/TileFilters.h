// The tile filter classes: one piece of the picture repeated by mirrors. What
// each input means, and the range its kernel limits it to, is in
// platform/imaging/CITileFilters.cpp.
//
// Threads, failures and ownership as ZbCoreImage::ZbCIFilter: a constructor
// raises ZbCocoaUtil::CocoaException when the Core Image filter is missing.
#pragma once

#include "coreimage/filters/ZbCIFilter.h"

namespace kavio {

// "CIKaleidoscope": mirrored wedges around a centre.
class ZbCIKaleidoscope : public ZbCoreImage::ZbCIFilter {
public:
    static constexpr const char* kFullTypeName = "ZbCIKaleidoscope";
    ZbCIKaleidoscope();
    // Centre: pixels, or fractions of the input size when relative.
    void inputCenter(float x, float y, bool isRelative) {
        SetValueForKey(std::make_shared<ZbCoreImage::PointVector>(x, y, isRelative), QStringLiteral("inputCenter"));
    }
    // Angle, radians.
    void inputAngle(float v) { SetValueForKey(double(v), QStringLiteral("inputAngle")); }
};

// "CITriangleTile": mirrored triangles.
class ZbCITriangleTile : public ZbCoreImage::ZbCIFilter {
public:
    static constexpr const char* kFullTypeName = "ZbCITriangleTile";
    ZbCITriangleTile();
    // Centre: pixels, or fractions of the input size when relative.
    void inputCenter(float x, float y, bool isRelative) {
        SetValueForKey(std::make_shared<ZbCoreImage::PointVector>(x, y, isRelative), QStringLiteral("inputCenter"));
    }
    // Angle, radians.
    void inputAngle(float v) { SetValueForKey(double(v), QStringLiteral("inputAngle")); }
    // Tile width, pixels.
    void inputWidth(float v) { SetValueForKey(double(v), QStringLiteral("inputWidth")); }
};

} // namespace kavio
