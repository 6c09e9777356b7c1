/*
 * Turns a menu item's name into a new filter. Entry pairs a name with a class and a factory, Items
 * keeps the pairs in a list built on first use, and NewFilterForMenuItem walks that list until a
 * name matches. Only the factories make filters, so building or reading the list constructs none.
 */
#include "coreimage/filters/CoreImageMenu.h"

#include "coreimage/filters/CellFilters.h"
#include "coreimage/filters/ColorFilters.h"
#include "coreimage/filters/EdgeFilters.h"
#include "coreimage/filters/GaussianFilters.h"
#include "coreimage/filters/MotionFilters.h"
#include "coreimage/filters/TileFilters.h"
#include "coreimage/filters/ZbCustomCIHSVAdjust.h"

#include <memory>

namespace kavio::CoreImageMenu {

namespace {

// T decides both the stored class name and the filter built, so the two cannot disagree. The
// lambda captures nothing and makes a separate filter at each call.
template <class T>
Item Entry(const char* menuItem) {
    return {QString::fromLatin1(menuItem), QString::fromLatin1(T::kFullTypeName),
            [] { return ZbCoreImage::ZbCIFilterRef(std::make_shared<T>()); }};
}

} // namespace

// The compiler does not check a name against its class. Changing a spelling here alone would make
// the lookup return nullptr for that menu item.
const std::vector<Item>& Items() {
    static const std::vector<Item> items{
        Entry<ZbCIBloom>("MPicCIBloom"),
        Entry<ZbCIColorControls>("MPicCIColorControls"),
        Entry<ZbCICrystallize>("MPicCICrystallize"),
        Entry<ZbCIEdges>("MPicCIEdges"),
        Entry<ZbCIEdgeWork>("MPicCIEdgeWork"),
        Entry<ZbCIExposureAdjust>("MPicCIExposureAdjust"),
        Entry<ZbCIGammaAdjust>("MPicCIGammaAdjust"),
        Entry<ZbCIGaussianBlur>("MPicCIGaussianBlur"),
        Entry<ZbCIGloom>("MPicCIGloom"),
        Entry<ZbCIKaleidoscope>("MPicCIKaleidoscope"),
        Entry<ZbCIMotionBlur>("MPicCIMotionBlur"),
        Entry<ZbCINoiseReduction>("MPicCINoiseReduction"),
        Entry<ZbCIPixellate>("MPicCIPixellate"),
        Entry<ZbCIPointillize>("MPicCIPointillize"),
        Entry<ZbCITriangleTile>("MPicCITriangleTitle"),
        Entry<ZbCIUnsharpMask>("MPicCIUnsharpMask"),
        Entry<ZbCIZoomBlur>("MPicCIZoomBlur"),
        Entry<ZbCustomCIHSVAdjust>("MPicCustomCIHSVAdjust"),
    };
    return items;
}

ZbCoreImage::ZbCIFilterRef NewFilterForMenuItem(const QString& menuItem) {
    for (const Item& item : Items())
        if (item.menuItem == menuItem) return item.newFilter();
    return nullptr;
}

} // namespace kavio::CoreImageMenu
