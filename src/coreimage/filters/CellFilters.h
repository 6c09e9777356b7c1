// The cell filter classes: the picture redrawn as cells of one colour each
// (squares, crystals, dots). What each input means, and the range its kernel
// limits it to, is in platform/imaging/CICellFilters.cpp.
//
// Threads, failures and ownership as ZbCoreImage::ZbCIFilter: a constructor
// raises ZbCocoaUtil::CocoaException when the Core Image filter is missing.
#pragma once

#include "coreimage/filters/ZbCIFilter.h"

namespace kavio {

// "CIPixellate": square cells.
class ZbCIPixellate : public ZbCoreImage::ZbCIFilter {
public:
    static constexpr const char* kFullTypeName = "ZbCIPixellate";
    ZbCIPixellate();
    // Cell size, pixels.
    void inputScale(float v) { SetValueForKey(double(v), QStringLiteral("inputScale")); }
    // Centre: pixels, or fractions of the input size when relative.
    void inputCenter(float x, float y, bool isRelative) {
        SetValueForKey(std::make_shared<ZbCoreImage::PointVector>(x, y, isRelative), QStringLiteral("inputCenter"));
    }
};

// "CICrystallize": crystals around scattered points.
class ZbCICrystallize : public ZbCoreImage::ZbCIFilter {
public:
    static constexpr const char* kFullTypeName = "ZbCICrystallize";
    ZbCICrystallize();
    // Centre as fractions of the input size (always relative).
    void inputCenter(float x, float y) {
        SetValueForKey(std::make_shared<ZbCoreImage::PointVector>(x, y, true), QStringLiteral("inputCenter"));
    }
    // Crystal radius, whole pixels.
    void inputRadius(int v) { SetValueForKey(double(v), QStringLiteral("inputRadius")); }
};

// "CIPointillize": round dots.
class ZbCIPointillize : public ZbCoreImage::ZbCIFilter {
public:
    static constexpr const char* kFullTypeName = "ZbCIPointillize";
    ZbCIPointillize();
    // Dot radius, pixels.
    void inputRadius(float v) { SetValueForKey(double(v), QStringLiteral("inputRadius")); }
};

} // namespace kavio
