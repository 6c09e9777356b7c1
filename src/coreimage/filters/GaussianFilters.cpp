/*
 * Connects the blur, sharpen and glow classes to their Core Image filters; the display name can
 * differ from the filter's, as CIGaussianBlur is shown as Act_SoftFocus.
 */
#include "coreimage/filters/GaussianFilters.h"

#include "messages/MC.h"

namespace kavio {

ZbCIGaussianBlur::ZbCIGaussianBlur()
    : ZbCIFilter(kFullTypeName, QStringLiteral("CIGaussianBlur"), MC::Act_SoftFocus()) {}

ZbCIUnsharpMask::ZbCIUnsharpMask() : ZbCIFilter(kFullTypeName, QStringLiteral("CIUnsharpMask"), MC::Act_Sharp()) {}

ZbCIBloom::ZbCIBloom() : ZbCIFilter(kFullTypeName, QStringLiteral("CIBloom"), MC::Act_Bloom()) {}

ZbCIGloom::ZbCIGloom() : ZbCIFilter(kFullTypeName, QStringLiteral("CIGloom"), MC::Act_Gloom()) {}

} // namespace kavio
