/*
 * Binds each colour filter class to its Core Image filter through the names given to the base
 * constructor.
 */
#include "coreimage/filters/ColorFilters.h"

#include "messages/MC.h"

namespace kavio {

// kFullTypeName is the class's own constant, which hides the base's; as a compile-time constant it
// can be used before the base is built.
ZbCIHueAdjust::ZbCIHueAdjust() : ZbCIFilter(kFullTypeName, QStringLiteral("CIHueAdjust"), MC::Act_HueAdjust()) {}

ZbCIColorControls::ZbCIColorControls()
    : ZbCIFilter(kFullTypeName, QStringLiteral("CIColorControls"), MC::Act_AdjustColor()) {}

ZbCIExposureAdjust::ZbCIExposureAdjust()
    : ZbCIFilter(kFullTypeName, QStringLiteral("CIExposureAdjust"), MC::Act_ExposureAdjust()) {}

ZbCIGammaAdjust::ZbCIGammaAdjust() : ZbCIFilter(kFullTypeName, QStringLiteral("CIGammaAdjust"), MC::Act_GammaAdjust()) {}

ZbCISepiaTone::ZbCISepiaTone() : ZbCIFilter(kFullTypeName, QStringLiteral("CISepiaTone"), MC::Act_SepiaTone()) {}

ZbCIColorPosterize::ZbCIColorPosterize()
    : ZbCIFilter(kFullTypeName, QStringLiteral("CIColorPosterize"), MC::Act_Posterize()) {}

} // namespace kavio
