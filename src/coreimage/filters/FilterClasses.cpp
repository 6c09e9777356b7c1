/*
 * Registers the filter model's classes with ArchiveService, each under its full type name, so an
 * archive can name the class to rebuild. RegisterClasses calls Register once per class under a
 * once flag. Threads that arrive meanwhile wait until the list is complete.
 */
#include "coreimage/filters/FilterClasses.h"

#include "core/archive/ArchiveService.h"
#include "coreimage/filters/CellFilters.h"
#include "coreimage/filters/ColorFilters.h"
#include "coreimage/filters/EdgeFilters.h"
#include "coreimage/filters/GaussianFilters.h"
#include "coreimage/filters/GeometryFilters.h"
#include "coreimage/filters/MotionFilters.h"
#include "coreimage/filters/PointVector.h"
#include "coreimage/filters/TPicEditCoreImageFilter.h"
#include "coreimage/filters/TileFilters.h"
#include "coreimage/filters/ZbCICustom.h"
#include "coreimage/filters/ZbCIFilter.h"
#include "coreimage/filters/ZbCITransition.h"
#include "coreimage/filters/ZbCustomCIHSVAdjust.h"

#include <mutex>

namespace kavio::FilterClasses {

namespace {

// T needs a kFullTypeName of its own: a filter class without one would inherit its base's and be
// registered under that name.
template <class T>
void Register() {
    ArchiveService::RegisterClass<T>(ArchiveService::kTypeNameClassNumber, QString::fromLatin1(T::kFullTypeName));
}

} // namespace

void RegisterClasses() {
    static std::once_flag once;
    // If a registration throws, call_once leaves the flag unset and the next call starts the whole
    // list again. Nothing inside may construct a filter, since filter constructors call this
    // function and would wait on the same flag.
    std::call_once(once, [] {
        Register<ZbCoreImage::PointVector>();
        Register<ZbCoreImage::ZbCIFilter>();
        Register<ZbCICustom>();
        Register<ZbCustomCIHSVAdjust>();
        Register<ZbCoreImage::ZbCITransition>();
        // Filter classes, family by family.
        Register<ZbCIHueAdjust>();
        Register<ZbCIColorControls>();
        Register<ZbCIExposureAdjust>();
        Register<ZbCIGammaAdjust>();
        Register<ZbCISepiaTone>();
        Register<ZbCIColorPosterize>();
        Register<ZbCIAffineTransform>();
        Register<ZbCIGaussianBlur>();
        Register<ZbCIUnsharpMask>();
        Register<ZbCIBloom>();
        Register<ZbCIGloom>();
        Register<ZbCIEdges>();
        Register<ZbCIEdgeWork>();
        Register<ZbCINoiseReduction>();
        Register<ZbCIMotionBlur>();
        Register<ZbCIZoomBlur>();
        Register<ZbCIPixellate>();
        Register<ZbCICrystallize>();
        Register<ZbCIPointillize>();
        Register<ZbCIKaleidoscope>();
        Register<ZbCITriangleTile>();
        // The edit task that carries a filter.
        Register<TPicEditCoreImageFilter>();
    });
}

} // namespace kavio::FilterClasses
