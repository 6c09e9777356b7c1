/*
 * Builds the two-row layout shared by the glow windows, and copies the bloom window's slider
 * values into its filter.
 */
#include "coreimage/dialogs/WinCIBloom.h"

#include "coreimage/filters/GaussianFilters.h"
#include "messages/MC.h"

namespace kavio {

using namespace CIDialogs;

// Returns by value, so bloom and gloom each keep their own copy and title. Rows and controls are
// tied by name: "SlRad" must read the same in the row, in SliderAt and in Input.
WindowSpec CIDialogs::GlowWindow(TextKey title) {
    return {
        title,
        204,
        {
            {"SlRad", "LbRad", 0, 10000, 1000, "0.0", 100},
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
}

namespace {

const WindowSpec& BloomWindow() {
    static const WindowSpec spec = GlowWindow(&MC::Act_Bloom);
    return spec;
}

} // namespace

WinCIBloom::WinCIBloom() : CIDialogFrame(BloomWindow()) {}

void WinCIBloom::UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) {
    auto* f = As<ZbCIBloom>(filter);
    if (!f) return;
    // Input applies the row's divisor: slider position 1000 over 100 gives a radius of 10.0.
    f->inputRadius(float(Input("SlRad")));
    f->inputIntensity(float(Input("SlInt")));
}

} // namespace kavio
