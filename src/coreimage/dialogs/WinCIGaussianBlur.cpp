/*
 * Defines the radius slider of the soft-focus window and applies its value to a Gaussian blur
 * filter.
 */
#include "coreimage/dialogs/WinCIGaussianBlur.h"

#include "coreimage/filters/GaussianFilters.h"
#include "messages/MC.h"

namespace kavio {

using namespace CIDialogs;

namespace {

const WindowSpec& GaussianBlurWindow() {
    // The divisor 100 makes 10000 the position for 100.0 pixels, and the start at 1000 gives 10.0.
    static const WindowSpec spec{
        &MC::Act_SoftFocus,
        147,
        {
            {"SlRad", "LbRad", 0, 10000, 1000, "0.0", 100},
        },
        {
            Caption("Label3", {20, 38, 55, 20}, 10, &MC::Radious_c),
            SliderAt("SlRad", {76, 35, 269, 23}, 11),
            ValueAt("LbRad", {76, 62, 269, 20}, 12),
            PreviewAt({20, 107, 130, 20}, 13),
            OkAt("PushButton1", {265, 107, 80, 20}, 14),
            CancelAt("PushButton2", {173, 107, 80, 20}, 15),
        },
    };
    return spec;
}

} // namespace

WinCIGaussianBlur::WinCIGaussianBlur() : CIDialogFrame(GaussianBlurWindow()) {}

// The cast to the blur class comes first, so a filter of another type or a null result of As ends
// the update with nothing set.
void WinCIGaussianBlur::UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) {
    auto* f = As<ZbCIGaussianBlur>(filter);
    if (!f) return;
    f->inputRadius(float(Input("SlRad")));
}

} // namespace kavio
