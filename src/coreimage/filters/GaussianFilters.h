// The blur, sharpen and glow filter classes: each binds one Core Image
// filter of the Gaussian family with its display name and offers one setter
// per input the program changes. Numbers given as 32-bit floats are widened
// to doubles; what each input means, and the range its kernel limits it to,
// is in platform/imaging/CIGaussianFilters.cpp.
//
// Threads, failures and ownership as ZbCoreImage::ZbCIFilter: a constructor
// raises ZbCocoaUtil::CocoaException when the Core Image filter is missing.
#pragma once

#include "coreimage/filters/ZbCIFilter.h"

namespace kavio {

// "CIGaussianBlur": the soft-focus blur.
class ZbCIGaussianBlur : public ZbCoreImage::ZbCIFilter {
public:
    static constexpr const char* kFullTypeName = "ZbCIGaussianBlur";
    ZbCIGaussianBlur();
    // Blur radius, pixels.
    void inputRadius(float v) { SetValueForKey(double(v), QStringLiteral("inputRadius")); }
};

// "CIUnsharpMask": sharpening.
class ZbCIUnsharpMask : public ZbCoreImage::ZbCIFilter {
public:
    static constexpr const char* kFullTypeName = "ZbCIUnsharpMask";
    ZbCIUnsharpMask();
    void inputRadius(float v) { SetValueForKey(double(v), QStringLiteral("inputRadius")); }
    void inputIntensity(float v) { SetValueForKey(double(v), QStringLiteral("inputIntensity")); }
};

// "CIBloom": a soft glow.
class ZbCIBloom : public ZbCoreImage::ZbCIFilter {
public:
    static constexpr const char* kFullTypeName = "ZbCIBloom";
    ZbCIBloom();
    void inputRadius(float v) { SetValueForKey(double(v), QStringLiteral("inputRadius")); }
    void inputIntensity(float v) { SetValueForKey(double(v), QStringLiteral("inputIntensity")); }
};

// "CIGloom": dulled highlights.
class ZbCIGloom : public ZbCoreImage::ZbCIFilter {
public:
    static constexpr const char* kFullTypeName = "ZbCIGloom";
    ZbCIGloom();
    void inputRadius(float v) { SetValueForKey(double(v), QStringLiteral("inputRadius")); }
    void inputIntensity(float v) { SetValueForKey(double(v), QStringLiteral("inputIntensity")); }
};

} // namespace kavio
