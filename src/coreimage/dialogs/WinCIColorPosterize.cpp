/*
 * Sets up a single slider for the level count and forwards its scaled value to the posterize
 * filter.
 */
#include "coreimage/dialogs/WinCIColorPosterize.h"

#include "coreimage/filters/ColorFilters.h"
#include "messages/MC.h"

namespace kavio {

using namespace CIDialogs;

namespace {

const WindowSpec& PosterizeWindow() {
    // Static because the function returns a reference: the data is built on the first call and
    // shared by later windows.
    static const WindowSpec spec{
        &MC::Act_Posterize,
        147,
        {
            {"SlLevel", "LbLevel", 0, 3000, 600, "0.00", 100},
        },
        {
            Caption("Label1", {20, 35, 55, 20}, 0, &MC::Intensity_c),
            SliderAt("SlLevel", {76, 32, 269, 23}, 1),
            ValueAt("LbLevel", {76, 59, 269, 20}, 6),
            PreviewAt({20, 107, 130, 20}, 7),
            OkAt("PushButton1", {265, 107, 80, 20}, 8),
            CancelAt("PushButton2", {173, 107, 80, 20}, 9),
        },
    };
    return spec;
}

} // namespace

WinCIColorPosterize::WinCIColorPosterize() : CIDialogFrame(PosterizeWindow()) {}

void WinCIColorPosterize::UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) {
    auto* f = As<ZbCIColorPosterize>(filter);
    if (!f) return;
    // The cast goes to float, not int, so position 250 reaches the filter as 2.50 levels instead
    // of being cut to 2.
    f->inputLevels(float(Input("SlLevel")));
}

} // namespace kavio
