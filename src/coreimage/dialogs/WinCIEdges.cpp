/*
 * Presents one intensity slider and feeds its value to the edges filter.
 */
#include "coreimage/dialogs/WinCIEdges.h"

#include "coreimage/filters/EdgeFilters.h"
#include "messages/MC.h"

namespace kavio {

using namespace CIDialogs;

namespace {

const WindowSpec& EdgesWindow() {
    // The lowest controls end at 107 + 20 = 127, which leaves 20 below them in the window height
    // of 147; a further row would need both moved.
    static const WindowSpec spec{
        &MC::Act_FindEdge,
        147,
        {
            {"SlInt", "LbInt", 0, 100, 100, "0.00", 100},
        },
        {
            Caption("Label1", {20, 35, 55, 20}, 0, &MC::Intensity_c),
            SliderAt("SlInt", {76, 32, 269, 23}, 1),
            ValueAt("LbInt", {76, 59, 269, 20}, 6),
            PreviewAt({20, 107, 130, 20}, 7),
            OkAt("PushButton1", {265, 107, 80, 20}, 8),
            CancelAt("PushButton2", {173, 107, 80, 20}, 9),
        },
    };
    return spec;
}

} // namespace

WinCIEdges::WinCIEdges() : CIDialogFrame(EdgesWindow()) {}

void WinCIEdges::UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) {
    auto* f = As<ZbCIEdges>(filter);
    if (!f) return;
    // Position 35 arrives as 0.35; the row's limits keep the result between 0 and 1.
    f->inputIntensity(float(Input("SlInt")));
}

} // namespace kavio
