// The filters this program offers under their Core Image names, with Core
// Image's input keys and documented defaults. CIFilterRegistry holds them
// from its first use on (CoreImageFilter.h); nobody registers them by hand.
//
// Each filter is one CIFilterDefinition in the file of its family, and each
// family one function below. Adding a filter:
//   1. In the family's file (CIColorFilters.cpp, CIGeometryFilters.cpp, or a
//      new CI<Family>Filters.cpp whose function is declared here and called
//      by BuiltInFilterDefinitions), write a function giving its definition:
//      the name, Core Image's categories, every input with Core Image's key,
//      kind and default ("inputImage" an image without default), and the
//      output, made from the inputs of the moment.
//   2. Above the output, a comment states the kernel's definition: Core
//      Image's documented formula, applied to the stored 8-bit sRGB values,
//      on un-premultiplied components unless it says otherwise; and the range
//      each number is limited to (CIKernel::Number: NaN gives the default),
//      at least as wide as the setting dialogs' sliders, so that archived
//      inputs from files cannot make a render run away.
//   3. The output captures the numbers by value (never the arguments), and
//      its kernel computes each pixel from its place and the inputs alone,
//      so that a render cut into tiles on many threads gives the same bytes
//      as one on a single thread. Point kernels use CIKernel::PointImage;
//      kernels that read around a pixel render the input region they need.
//   4. List it in its family's function; tests table its pixels.
//
// Threads: any; the definitions are values, their outputs may render on
// several threads at once.
#pragma once

#include "platform/imaging/CoreImageFilter.h"

#include <vector>

namespace kavio::CocoaLibMod {

// Every built-in filter, family by family.
std::vector<CIFilterDefinition> BuiltInFilterDefinitions();

// "CIHueAdjust", "CIColorControls", "CIExposureAdjust", "CIGammaAdjust",
// "CISepiaTone", "CIColorPosterize" (CIColorFilters.cpp).
std::vector<CIFilterDefinition> ColorFilterDefinitions();
// "CIAffineTransform" (CIGeometryFilters.cpp).
std::vector<CIFilterDefinition> GeometryFilterDefinitions();
// "CIGaussianBlur", "CIUnsharpMask", "CIBloom", "CIGloom" (CIGaussianFilters.cpp).
std::vector<CIFilterDefinition> GaussianFilterDefinitions();
// "CIEdges", "CIEdgeWork", "CINoiseReduction" (CIEdgeFilters.cpp).
std::vector<CIFilterDefinition> EdgeFilterDefinitions();
// "CIMotionBlur", "CIZoomBlur" (CIMotionFilters.cpp).
std::vector<CIFilterDefinition> MotionFilterDefinitions();
// "CIPixellate", "CICrystallize", "CIPointillize" (CICellFilters.cpp).
std::vector<CIFilterDefinition> CellFilterDefinitions();
// "CIKaleidoscope", "CITriangleTile" (CITileFilters.cpp).
std::vector<CIFilterDefinition> TileFilterDefinitions();
// "CIDissolveTransition" (CITransitionFilters.cpp).
std::vector<CIFilterDefinition> TransitionFilterDefinitions();

} // namespace kavio::CocoaLibMod
