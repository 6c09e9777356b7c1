/*
 * Builds the kaleidoscope window from an angle row and two centre rows, and turns their positions
 * into a relative centre point and an angle in radians.
 */
#include "coreimage/dialogs/WinCIKaleidoscope.h"

#include "coreimage/filters/TileFilters.h"
#include "messages/MC.h"

namespace kavio {

using namespace CIDialogs;

namespace {

const WindowSpec& KaleidoscopeWindow() {
    // Names, not positions in the lists, join rows to controls: the angle is the first row here,
    // yet its slider comes after those of the centre.
    static const WindowSpec spec{
        &MC::Act_Kaleidoscope,
        261,
        {
            {"SlAngle", "LbAngle", 0, 360, 0, "0.0", 1, true},
            {"SlX", "LbX", 0, 100, 50, "0.00", 100},
            {"SlY", "LbY", 0, 100, 50, "0.00", 100},
        },
        {
            Caption("Label1", {20, 97, 55, 20}, 0, &MC::CenterX_c),
            SliderAt("SlX", {76, 94, 269, 23}, 1),
            ValueAt("LbX", {76, 121, 269, 20}, 6),
            Caption("Label2", {20, 156, 55, 20}, 7, &MC::CenterY_c),
            SliderAt("SlY", {76, 153, 269, 23}, 8),
            ValueAt("LbY", {76, 180, 269, 20}, 9),
            Caption("Label3", {20, 38, 55, 20}, 10, &MC::Angle_c),
            SliderAt("SlAngle", {76, 35, 269, 23}, 11),
            ValueAt("LbAngle", {76, 62, 269, 20}, 12),
            PreviewAt({20, 221, 130, 20}, 13),
            OkAt("PushButton1", {265, 221, 80, 20}, 14),
            CancelAt("PushButton2", {173, 221, 80, 20}, 15),
        },
    };
    return spec;
}

} // namespace

WinCIKaleidoscope::WinCIKaleidoscope() : CIDialogFrame(KaleidoscopeWindow()) {}

void WinCIKaleidoscope::UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) {
    auto* f = As<ZbCIKaleidoscope>(filter);
    if (!f) return;
    // The final true marks the point as relative: 50 and 50 become 0.5 and 0.5, the middle of a
    // picture of whatever size.
    f->inputCenter(float(Input("SlX")), float(Input("SlY")), true);
    // Already in radians, so 180 arrives as about 3.1416.
    f->inputAngle(float(Input("SlAngle")));
}

} // namespace kavio
