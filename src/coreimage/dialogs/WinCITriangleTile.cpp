/*
 * Feeds a filter's centre, angle and width from four sliders. The static spec gives each slider
 * its range and start and places the controls; the constructor passes it to the frame, and
 * UpdateFilter reads the sliders back by name. A slider's name therefore has to match in the range
 * list, the control list and the Input calls.
 */
#include "coreimage/dialogs/WinCITriangleTile.h"

#include "coreimage/filters/TileFilters.h"
#include "messages/MC.h"

namespace kavio {

using namespace CIDialogs;

namespace {

const WindowSpec& TriangleTileWindow() {
    static const WindowSpec spec{
        &MC::Act_TriangleTile,
        323,
        {
            {"SlAngle", "LbAngle", 0, 360, 0, "0.0", 1, true},
            {"SlWidth", "LbWidth", 0, 20000, 10000, "0.0", 100},
            {"SlX", "LbX", 0, 100, 50, "0.00", 100},
            {"SlY", "LbY", 0, 100, 50, "0.00", 100},
        },
        {
            Caption("Label1", {20, 156, 55, 20}, 0, &MC::CenterX_c),
            SliderAt("SlX", {76, 153, 269, 23}, 1),
            ValueAt("LbX", {76, 180, 269, 20}, 6),
            Caption("Label2", {20, 215, 55, 20}, 7, &MC::CenterY_c),
            SliderAt("SlY", {76, 212, 269, 23}, 8),
            ValueAt("LbY", {76, 239, 269, 20}, 9),
            Caption("Label3", {20, 38, 55, 20}, 10, &MC::Angle_c),
            SliderAt("SlAngle", {76, 35, 269, 23}, 11),
            ValueAt("LbAngle", {76, 62, 269, 20}, 12),
            Caption("Label4", {20, 97, 55, 20}, 13, &MC::Width_c),
            SliderAt("SlWidth", {76, 94, 269, 23}, 14),
            ValueAt("LbWidth", {76, 121, 269, 20}, 15),
            PreviewAt({20, 283, 130, 20}, 16),
            OkAt("PushButton1", {265, 283, 80, 20}, 17),
            CancelAt("PushButton2", {173, 283, 80, 20}, 18),
        },
    };
    return spec;
}

} // namespace

WinCITriangleTile::WinCITriangleTile() : CIDialogFrame(TriangleTileWindow()) {}

void WinCITriangleTile::UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) {
    auto* f = As<ZbCITriangleTile>(filter);
    if (!f) return;
    // Both centre sliders travel as one relative point: positions 50 and 50, over their divisor of
    // 100, give 0.5 and 0.5, the middle of the picture.
    f->inputCenter(float(Input("SlX")), float(Input("SlY")), true);
    // Position 90 stands for 90 degrees and ends in the filter as about 1.571 radians.
    f->inputAngle(float(Input("SlAngle")));
    f->inputWidth(float(Input("SlWidth")));
}

} // namespace kavio
