/*
 * Gives the base constructor the type name, Core Image filter name and message text of both mirror
 * tilings.
 */
#include "coreimage/filters/TileFilters.h"

#include "messages/MC.h"

namespace kavio {

ZbCIKaleidoscope::ZbCIKaleidoscope()
    : ZbCIFilter(kFullTypeName, QStringLiteral("CIKaleidoscope"), MC::Act_Kaleidoscope()) {}

ZbCITriangleTile::ZbCITriangleTile()
    : ZbCIFilter(kFullTypeName, QStringLiteral("CITriangleTile"), MC::Act_TriangleTile()) {}

} // namespace kavio
