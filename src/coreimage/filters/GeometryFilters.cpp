/*
 * Ties the filter class to Core Image's CIAffineTransform and its message text.
 */
#include "coreimage/filters/GeometryFilters.h"

#include "messages/MC.h"

namespace kavio {

ZbCIAffineTransform::ZbCIAffineTransform()
    : ZbCIFilter(kFullTypeName, QStringLiteral("CIAffineTransform"), MC::Act_AffineTransform()) {}

} // namespace kavio
