/*
 * Lays out three slider rows and writes their values to the colour controls filter, the off-window
 * saturation row included.
 */
#include "coreimage/dialogs/WinCIColorControls.h"

#include "coreimage/filters/ColorFilters.h"
#include "messages/MC.h"

namespace kavio {

using namespace CIDialogs;

namespace {

// Wider captions (93) and narrower sliders (220, from 125); the saturation
// row at 379 and 484, outside the 365-wide window, captioned by its layout.
const WindowSpec& ColorControlsWindow() {
    // The divisor 100 turns contrast positions 25 to 400 into 0.25 to 4.00. The starting values 0,
    // 100 and 100 give brightness 0.00, contrast 1.00 and saturation 1.00, which leave a picture
    // unchanged.
    static const WindowSpec spec{
        &MC::Act_BrightnessAndContrast,
        187,
        {
            {"SlBri", "LbBri", -100, 100, 0, "0.00", 100},
            {"SlCont", "LbCont", 25, 400, 100, "0.00", 100},
            {"SlSat", "LbSat", 0, 300, 100, "0.00", 100},
        },
        {
            Caption("Label1", {379, 17, 55, 20}, 0, &MC::Sat_c),
            SliderAt("SlSat", {484, 14, 220, 23}, 1),
            ValueAt("LbSat", {484, 41, 220, 20}, 6),
            Caption("Label2", {20, 32, 93, 20}, 7, &MC::Brightness_c),
            SliderAt("SlBri", {125, 29, 220, 23}, 8),
            ValueAt("LbBri", {125, 56, 220, 20}, 9),
            Caption("Label3", {20, 91, 93, 20}, 10, &MC::Contrast_c),
            SliderAt("SlCont", {125, 88, 220, 23}, 11),
            ValueAt("LbCont", {125, 115, 220, 20}, 12),
            PreviewAt({20, 147, 130, 20}, 13),
            OkAt("PushButton1", {265, 147, 80, 20}, 14),
            CancelAt("PushButton2", {173, 147, 80, 20}, 15),
        },
    };
    return spec;
}

} // namespace

WinCIColorControls::WinCIColorControls() : CIDialogFrame(ColorControlsWindow()) {}

void WinCIColorControls::UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) {
    auto* f = As<ZbCIColorControls>(filter);
    // A filter of another class is left untouched.
    if (!f) return;
    // This overwrites the saturation the filter held. Removing the hidden row would also take away
    // the source of this value, so the row and this line belong together.
    f->inputSaturation(float(Input("SlSat")));
    f->inputBrightness(float(Input("SlBri")));
    f->inputContrast(float(Input("SlCont")));
}

} // namespace kavio
