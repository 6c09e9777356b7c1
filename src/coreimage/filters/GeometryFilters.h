// The geometry filter classes. ZbCIAffineTransform is made by the filter
// applier to scale its previews; it has no dialog.
//
// Threads, failures and ownership as ZbCoreImage::ZbCIFilter.
#pragma once

#include "coreimage/filters/ZbCIFilter.h"

namespace kavio {

// "CIAffineTransform": the input moved by an affine transform.
class ZbCIAffineTransform : public ZbCoreImage::ZbCIFilter {
public:
    static constexpr const char* kFullTypeName = "ZbCIAffineTransform";
    ZbCIAffineTransform();
    // Passed as a platform object: not recorded, so an archived and restored
    // filter has Core Image's default, the identity.
    void inputTransform(const CocoaLibMod::NSAffinTransform& t) {
        SetValueForKey(CocoaLibMod::CIValue(t), QStringLiteral("inputTransform"));
    }
};

} // namespace kavio
