/*
 * Gives the exposure filter its value from one slider that runs both ways from zero.
 */
#include "coreimage/dialogs/WinCIExposureAdjust.h"

#include "coreimage/filters/ColorFilters.h"
#include "messages/MC.h"

namespace kavio {

using namespace CIDialogs;

namespace {

// Slider and value label at 73, 272 wide.
const WindowSpec& ExposureWindow() {
    // Positions are hundredths of a stop, so -150 means -1.50. The start at 0 leaves the exposure
    // as it was.
    static const WindowSpec spec{
        &MC::Act_ExposureAdjust,
        161,
        {{"SlEV", "LbEV", -500, 500, 0, "##0.00", 100}},
        {
            Caption("Label1", {20, 37, 55, 20}, 0, &MC::FNumber_c),
            SliderAt("SlEV", {73, 34, 272, 23}, 1),
            ValueAt("LbEV", {73, 61, 272, 20}, 6),
            PreviewAt({20, 121, 130, 20}, 7),
            OkAt("PushButton1", {265, 121, 80, 20}, 8),
            CancelAt("PushButton2", {173, 121, 80, 20}, 9),
        },
    };
    return spec;
}

} // namespace

WinCIExposureAdjust::WinCIExposureAdjust() : CIDialogFrame(ExposureWindow()) {}

void WinCIExposureAdjust::UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) {
    auto* f = As<ZbCIExposureAdjust>(filter);
    if (!f) return;
    // Input returns the divided value, so no scaling belongs here; changing the row's divisor
    // changes what the filter receives.
    f->inputEV(float(Input("SlEV")));
}

} // namespace kavio
