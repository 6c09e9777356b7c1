/*
 * Passes each blur's type name, Core Image filter name and message text to the base constructor.
 */
#include "coreimage/filters/MotionFilters.h"

#include "messages/MC.h"

namespace kavio {

ZbCIMotionBlur::ZbCIMotionBlur() : ZbCIFilter(kFullTypeName, QStringLiteral("CIMotionBlur"), MC::Act_MotionBlur()) {}

ZbCIZoomBlur::ZbCIZoomBlur() : ZbCIFilter(kFullTypeName, QStringLiteral("CIZoomBlur"), MC::Act_ZoomBlur()) {}

} // namespace kavio
