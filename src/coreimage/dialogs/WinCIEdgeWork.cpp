/*
 * Supplies the edge work window's radius row and transfers the radius to a matching filter.
 */
#include "coreimage/dialogs/WinCIEdgeWork.h"

#include "coreimage/filters/EdgeFilters.h"
#include "messages/MC.h"

namespace kavio {

using namespace CIDialogs;

namespace {

const WindowSpec& EdgeWorkWindow() {
    // The slider moves in hundredths but the format has one decimal, so neighbouring positions can
    // show the same text: 300 and 301 are 3.00 and 3.01 to the filter.
    static const WindowSpec spec{
        &MC::Act_EdgeWork,
        152,
        {
            {"SlRad", "LbRad", 0, 10000, 300, "0.0", 100},
        },
        {
            Caption("Label3", {20, 38, 55, 20}, 10, &MC::Radious_c),
            SliderAt("SlRad", {76, 35, 269, 23}, 11),
            ValueAt("LbRad", {76, 62, 269, 20}, 12),
            PreviewAt({20, 112, 130, 20}, 13),
            OkAt("PushButton1", {265, 112, 80, 20}, 14),
            CancelAt("PushButton2", {173, 112, 80, 20}, 15),
        },
    };
    return spec;
}

} // namespace

WinCIEdgeWork::WinCIEdgeWork() : CIDialogFrame(EdgeWorkWindow()) {}

void WinCIEdgeWork::UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) {
    // As gives null for another filter class, and the update then does nothing.
    auto* f = As<ZbCIEdgeWork>(filter);
    if (!f) return;
    f->inputRadius(float(Input("SlRad")));
}

} // namespace kavio
