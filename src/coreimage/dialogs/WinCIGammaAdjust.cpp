/*
 * Holds the layout of the gamma window and sends its slider value on as the filter's power.
 */
#include "coreimage/dialogs/WinCIGammaAdjust.h"

#include "coreimage/filters/ColorFilters.h"
#include "messages/MC.h"

namespace kavio {

using namespace CIDialogs;

namespace {

// A 65-wide caption; slider and value label at 91, 254 wide.
const WindowSpec& GammaWindow() {
    // The range starts at 10, not 0, so the smallest power the slider can give is 0.10. The start,
    // 75 over 100, is 0.75.
    static const WindowSpec spec{
        &MC::Act_GammaAdjust,
        161,
        {{"SlPow", "LbPow", 10, 300, 75, "##0.00", 100}},
        {
            Caption("Label1", {20, 37, 65, 20}, 0, &MC::GammaVal_c),
            SliderAt("SlPow", {91, 34, 254, 23}, 1),
            ValueAt("LbPow", {91, 61, 254, 20}, 6),
            PreviewAt({20, 121, 130, 20}, 7),
            OkAt("PushButton1", {265, 121, 80, 20}, 8),
            CancelAt("PushButton2", {173, 121, 80, 20}, 9),
        },
    };
    return spec;
}

} // namespace

// The base gets a reference to the shared static data, which outlives the window.
WinCIGammaAdjust::WinCIGammaAdjust() : CIDialogFrame(GammaWindow()) {}

void WinCIGammaAdjust::UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) {
    auto* f = As<ZbCIGammaAdjust>(filter);
    if (!f) return;
    f->inputPower(float(Input("SlPow")));
}

} // namespace kavio
