/*
 * Sets the radius and intensity of the sharpening filter from two sliders, which a spec built on
 * first use describes to the frame.
 */
#include "coreimage/dialogs/WinCIUnsharpMask.h"

#include "coreimage/filters/GaussianFilters.h"
#include "messages/MC.h"

namespace kavio {

using namespace CIDialogs;

namespace {

// The ranges list the radius first while the controls list the intensity first, so match the
// entries of the two lists by name, not by position.
const WindowSpec& UnsharpMaskWindow() {
    static const WindowSpec spec{
        &MC::Act_Sharp,
        204,
        {
            {"SlRad", "LbRad", 0, 10000, 250, "0.0", 100},
            {"SlInt", "LbInt", 0, 100, 100, "0.00", 100},
        },
        {
            Caption("Label1", {20, 97, 55, 20}, 0, &MC::Intensity_c),
            SliderAt("SlInt", {76, 94, 269, 23}, 1),
            ValueAt("LbInt", {76, 121, 269, 20}, 6),
            Caption("Label3", {20, 38, 55, 20}, 10, &MC::Radious_c),
            SliderAt("SlRad", {76, 35, 269, 23}, 11),
            ValueAt("LbRad", {76, 62, 269, 20}, 12),
            PreviewAt({20, 164, 130, 20}, 13),
            OkAt("PushButton1", {265, 164, 80, 20}, 14),
            CancelAt("PushButton2", {173, 164, 80, 20}, 15),
        },
    };
    return spec;
}

} // namespace

WinCIUnsharpMask::WinCIUnsharpMask() : CIDialogFrame(UnsharpMaskWindow()) {}

void WinCIUnsharpMask::UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) {
    auto* f = As<ZbCIUnsharpMask>(filter);
    if (!f) return;
    f->inputRadius(float(Input("SlRad")));
    // Position 57 gives 0.57, narrowed to float here and widened again in the setter, so the
    // stored double differs slightly from 0.57.
    f->inputIntensity(float(Input("SlInt")));
}

} // namespace kavio
