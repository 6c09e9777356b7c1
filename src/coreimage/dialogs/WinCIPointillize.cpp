/*
 * One slider drives one filter input here: the spec names and places the slider, the frame builds
 * the window from it, and UpdateFilter passes the value on.
 */
#include "coreimage/dialogs/WinCIPointillize.h"

#include "coreimage/filters/CellFilters.h"
#include "messages/MC.h"

namespace kavio {

using namespace CIDialogs;

namespace {

const WindowSpec& PointillizeWindow() {
    // Static, so the reference that the constructor passes to the frame stays valid after the
    // call, and windows of this class share one table.
    static const WindowSpec spec{
        &MC::Act_Pointillize,
        147,
        {
            {"SlRad", "LbRad", 100, 10000, 2000, "0.0", 100},
        },
        {
            Caption("Label1", {20, 35, 55, 20}, 0, &MC::Radious_c),
            SliderAt("SlRad", {76, 32, 269, 23}, 1),
            ValueAt("LbRad", {76, 59, 269, 20}, 6),
            PreviewAt({20, 107, 130, 20}, 7),
            OkAt("PushButton1", {265, 107, 80, 20}, 8),
            CancelAt("PushButton2", {173, 107, 80, 20}, 9),
        },
    };
    return spec;
}

} // namespace

WinCIPointillize::WinCIPointillize() : CIDialogFrame(PointillizeWindow()) {}

void WinCIPointillize::UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) {
    auto* f = As<ZbCIPointillize>(filter);
    if (!f) return;
    f->inputRadius(float(Input("SlRad")));
}

} // namespace kavio
