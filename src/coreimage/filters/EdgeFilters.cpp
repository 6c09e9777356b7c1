/*
 * Gives the edge and noise-reduction classes their identity: each constructor hands the base a
 * type name, a Core Image filter name and a display name.
 */
#include "coreimage/filters/EdgeFilters.h"

#include "messages/MC.h"

namespace kavio {

ZbCIEdges::ZbCIEdges() : ZbCIFilter(kFullTypeName, QStringLiteral("CIEdges"), MC::Act_FindEdge()) {}

ZbCIEdgeWork::ZbCIEdgeWork() : ZbCIFilter(kFullTypeName, QStringLiteral("CIEdgeWork"), MC::Act_EdgeWork()) {}

ZbCINoiseReduction::ZbCINoiseReduction()
    : ZbCIFilter(kFullTypeName, QStringLiteral("CINoiseReduction"), MC::Act_NoiseReduction()) {}

} // namespace kavio
