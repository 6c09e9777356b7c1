/*
 * Describes the one-slider hue window and hands the chosen angle to the filter.
 */
#include "coreimage/dialogs/WinCICHueAdjust.h"

#include "coreimage/filters/ColorFilters.h"
#include "messages/MC.h"

namespace kavio {

using namespace CIDialogs;

namespace {

// The caption stands at the slider's own top; slider and value label at 73.
const WindowSpec& HueWindow() {
    // Right edges line up at 345: 73 + 272 for the slider and 265 + 80 for OK. The divisor 1 keeps
    // slider steps at whole degrees.
    static const WindowSpec spec{
        &MC::Act_HueAdjust,
        161,
        {{"SlHue", "LbHue", -180, 180, 0, nullptr, 1, true, true}},
        {
            Caption("Label1", {20, 34, 55, 20}, 0, &MC::Hue_c),
            SliderAt("SlHue", {73, 34, 272, 23}, 1),
            OkAt("PushButton1", {265, 121, 80, 20}, 3),
            CancelAt("PushButton2", {173, 121, 80, 20}, 4),
            PreviewAt({20, 121, 130, 20}, 5),
            ValueAt("LbHue", {73, 61, 272, 20}, 6),
        },
    };
    return spec;
}

} // namespace

WinCICHueAdjust::WinCICHueAdjust() : CIDialogFrame(HueWindow()) {}

void WinCICHueAdjust::UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) {
    auto* f = As<ZbCIHueAdjust>(filter);
    if (!f) return;
    // Input has already turned degrees into radians, so 90 arrives as about 1.5708 and must not be
    // converted again.
    f->inputAngle(Input("SlHue"));
}

} // namespace kavio
