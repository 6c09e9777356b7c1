/*
 * Builds the two-filter chain; the order of the appends fixes the member indices, 0 and 1, that
 * the header's setters write to.
 */
#include "coreimage/filters/ZbCustomCIHSVAdjust.h"

#include "messages/MC.h"

namespace kavio {

ZbCustomCIHSVAdjust::ZbCustomCIHSVAdjust() : ZbCICustom(kFullTypeName, MC::Act_AdjustColor()) {
    AppendWithFilterName(QStringLiteral("CIHueAdjust"));
    AppendWithFilterName(QStringLiteral("CIColorControls"));
}

} // namespace kavio
