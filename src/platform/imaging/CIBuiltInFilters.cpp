/*
 * Gathers the filter families' definitions into one list, family after family in the loop's order.
 */
#include "platform/imaging/CIBuiltInFilters.h"

namespace kavio::CocoaLibMod {

std::vector<CIFilterDefinition> BuiltInFilterDefinitions() {
    std::vector<CIFilterDefinition> all;
    // Each call returns a temporary vector that lives through the inner loop, so its definitions
    // can be moved out.
    for (auto family : {ColorFilterDefinitions, GeometryFilterDefinitions, GaussianFilterDefinitions,
                        EdgeFilterDefinitions, MotionFilterDefinitions, CellFilterDefinitions, TileFilterDefinitions,
                        TransitionFilterDefinitions})
        for (CIFilterDefinition& d : family()) all.push_back(std::move(d));
    return all;
}

} // namespace kavio::CocoaLibMod
