// The colour filter classes: each binds one Core Image colour filter with its
// display name and offers one setter per input the program changes. Numbers
// given as 32-bit floats are widened to doubles; what each input means, and
// the range its kernel limits it to, is in platform/imaging/CIColorFilters.cpp.
//
// Threads, failures and ownership as ZbCoreImage::ZbCIFilter: a constructor
// raises ZbCocoaUtil::CocoaException when the Core Image filter is missing.
#pragma once

#include "coreimage/filters/ZbCIFilter.h"

namespace kavio {

// "CIHueAdjust": the hue turned by an angle.
class ZbCIHueAdjust : public ZbCoreImage::ZbCIFilter {
public:
    static constexpr const char* kFullTypeName = "ZbCIHueAdjust";
    ZbCIHueAdjust();
    // Radians, passed as they are.
    void inputAngle(double v) { SetValueForKey(v, QStringLiteral("inputAngle")); }
};

// "CIColorControls": saturation factor, brightness offset, contrast factor.
class ZbCIColorControls : public ZbCoreImage::ZbCIFilter {
public:
    static constexpr const char* kFullTypeName = "ZbCIColorControls";
    ZbCIColorControls();
    void inputSaturation(float v) { SetValueForKey(double(v), QStringLiteral("inputSaturation")); }
    void inputBrightness(float v) { SetValueForKey(double(v), QStringLiteral("inputBrightness")); }
    void inputContrast(float v) { SetValueForKey(double(v), QStringLiteral("inputContrast")); }
};

// "CIExposureAdjust": exposure change in stops.
class ZbCIExposureAdjust : public ZbCoreImage::ZbCIFilter {
public:
    static constexpr const char* kFullTypeName = "ZbCIExposureAdjust";
    ZbCIExposureAdjust();
    void inputEV(float v) { SetValueForKey(double(v), QStringLiteral("inputEV")); }
};

// "CIGammaAdjust": the gamma exponent.
class ZbCIGammaAdjust : public ZbCoreImage::ZbCIFilter {
public:
    static constexpr const char* kFullTypeName = "ZbCIGammaAdjust";
    ZbCIGammaAdjust();
    void inputPower(float v) { SetValueForKey(double(v), QStringLiteral("inputPower")); }
};

// "CISepiaTone": strength of the toning.
class ZbCISepiaTone : public ZbCoreImage::ZbCIFilter {
public:
    static constexpr const char* kFullTypeName = "ZbCISepiaTone";
    ZbCISepiaTone();
    void inputIntensity(float v) { SetValueForKey(double(v), QStringLiteral("inputIntensity")); }
};

// "CIColorPosterize": brightness levels per colour component.
class ZbCIColorPosterize : public ZbCoreImage::ZbCIFilter {
public:
    static constexpr const char* kFullTypeName = "ZbCIColorPosterize";
    ZbCIColorPosterize();
    void inputLevels(float v) { SetValueForKey(double(v), QStringLiteral("inputLevels")); }
};

} // namespace kavio
