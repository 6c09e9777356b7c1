/*
 * Ties three cell filter classes to the common base, each constructor passing its type name, its
 * Core Image filter name and its display name.
 */
#include "coreimage/filters/CellFilters.h"

#include "messages/MC.h"

namespace kavio {

ZbCIPixellate::ZbCIPixellate() : ZbCIFilter(kFullTypeName, QStringLiteral("CIPixellate"), MC::Act_Pixellate()) {}

ZbCICrystallize::ZbCICrystallize()
    : ZbCIFilter(kFullTypeName, QStringLiteral("CICrystallize"), MC::Act_Crystallize()) {}

ZbCIPointillize::ZbCIPointillize()
    : ZbCIFilter(kFullTypeName, QStringLiteral("CIPointillize"), MC::Act_Pointillize()) {}

} // namespace kavio
