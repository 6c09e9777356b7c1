// The edge and noise-reduction filter classes: each binds one Core Image
// filter of the edge family with its display name and offers one setter per
// input the program changes. Numbers given as 32-bit floats are widened to
// doubles; what each input means, and the range its kernel limits it to, is
// in platform/imaging/CIEdgeFilters.cpp.
//
// Threads, failures and ownership as ZbCoreImage::ZbCIFilter: a constructor
// raises ZbCocoaUtil::CocoaException when the Core Image filter is missing.
#pragma once

#include "coreimage/filters/ZbCIFilter.h"

namespace kavio {

// "CIEdges": the edges in colour.
class ZbCIEdges : public ZbCoreImage::ZbCIFilter {
public:
    static constexpr const char* kFullTypeName = "ZbCIEdges";
    ZbCIEdges();
    void inputIntensity(float v) { SetValueForKey(double(v), QStringLiteral("inputIntensity")); }
};

// "CIEdgeWork": a black-and-white woodcut of the outlines.
class ZbCIEdgeWork : public ZbCoreImage::ZbCIFilter {
public:
    static constexpr const char* kFullTypeName = "ZbCIEdgeWork";
    ZbCIEdgeWork();
    void inputRadius(float v) { SetValueForKey(double(v), QStringLiteral("inputRadius")); }
};

// "CINoiseReduction": smoothing below a noise level, sharpening above it.
class ZbCINoiseReduction : public ZbCoreImage::ZbCIFilter {
public:
    static constexpr const char* kFullTypeName = "ZbCINoiseReduction";
    ZbCINoiseReduction();
    void inputNoiseLevel(float v) { SetValueForKey(double(v), QStringLiteral("inputNoiseLevel")); }
    void inputSharpness(float v) { SetValueForKey(double(v), QStringLiteral("inputSharpness")); }
};

} // namespace kavio
