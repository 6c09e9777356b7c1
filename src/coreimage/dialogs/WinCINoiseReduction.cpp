/*
 * Pairs a noise level slider with a sharpness slider and copies both scaled values into the noise
 * reduction filter.
 */
#include "coreimage/dialogs/WinCINoiseReduction.h"

#include "coreimage/filters/EdgeFilters.h"
#include "messages/MC.h"

namespace kavio {

using namespace CIDialogs;

namespace {

const WindowSpec& NoiseReductionWindow() {
    // Both rows count in thousandths: the level runs from 0 to 0.1 and starts at 0.002, the
    // sharpness from 0 to 2.0 and starts at 0.4. The labels have two decimals, so they show less
    // detail than the filter gets.
    static const WindowSpec spec{
        &MC::Act_NoiseReduction,
        212,
        {
            {"SlLevel", "LbLevel", 0, 100, 2, "0.00", 1000},
            {"SlSharp", "LbSharp", 0, 2000, 400, "0.00", 1000},
        },
        {
            Caption("Label3", {20, 38, 55, 20}, 10, &MC::Level_c),
            SliderAt("SlLevel", {76, 35, 269, 23}, 11),
            ValueAt("LbLevel", {76, 62, 269, 20}, 12),
            Caption("Label4", {20, 97, 55, 20}, 13, &MC::Intensity_c),
            SliderAt("SlSharp", {76, 94, 269, 23}, 14),
            ValueAt("LbSharp", {76, 121, 269, 20}, 15),
            PreviewAt({20, 172, 130, 20}, 16),
            OkAt("PushButton1", {265, 172, 80, 20}, 17),
            CancelAt("PushButton2", {173, 172, 80, 20}, 18),
        },
    };
    return spec;
}

} // namespace

WinCINoiseReduction::WinCINoiseReduction() : CIDialogFrame(NoiseReductionWindow()) {}

void WinCINoiseReduction::UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) {
    auto* f = As<ZbCINoiseReduction>(filter);
    if (!f) return;
    // Takes the full scaled value, not the label's text, so 0.002 is kept.
    f->inputNoiseLevel(float(Input("SlLevel")));
    f->inputSharpness(float(Input("SlSharp")));
}

} // namespace kavio
