/*
 * Adjusts a filter chain's hue, saturation and brightness from three sliders, described by one
 * static spec and read back by name on update.
 */
#include "coreimage/dialogs/WinCustomCIHSVAdjust.h"

#include "coreimage/filters/ZbCustomCIHSVAdjust.h"
#include "messages/MC.h"

namespace kavio {

using namespace CIDialogs;

namespace {

// The sliders start at hue 0, saturation 1.00 and brightness 0.00. LbBri is listed after the hue
// row but keeps the number 9 that follows SlBri's 8, so the list order and these numbers have to
// be edited separately.
const WindowSpec& HsvWindow() {
    static const WindowSpec spec{
        &MC::Act_AdjustColor,
        261,
        {
            {"SlHue", "LbHue", -180, 180, 0, "0.0", 1, true, false},
            {"SlSat", "LbSat", 0, 300, 100, "0.00", 100, false, false},
            {"SlBri", "LbBri", -100, 100, 0, "0.00", 100, false, false},
        },
        {
            Caption("Label1", {20, 97, 55, 20}, 0, &MC::Sat_c),
            SliderAt("SlSat", {76, 94, 269, 23}, 1),
            ValueAt("LbSat", {76, 121, 269, 20}, 6),
            Caption("Label2", {20, 156, 55, 20}, 7, &MC::Bright_c),
            SliderAt("SlBri", {76, 153, 269, 23}, 8),
            Caption("Label3", {20, 38, 55, 20}, 10, &MC::Hue_c),
            SliderAt("SlHue", {76, 35, 269, 23}, 11),
            ValueAt("LbHue", {76, 62, 269, 20}, 12),
            ValueAt("LbBri", {76, 180, 269, 20}, 9),
            PreviewAt({20, 221, 130, 20}, 13),
            OkAt("PushButton1", {265, 221, 80, 20}, 14),
            CancelAt("PushButton2", {173, 221, 80, 20}, 15),
        },
    };
    return spec;
}

} // namespace

WinCustomCIHSVAdjust::WinCustomCIHSVAdjust() : CIDialogFrame(HsvWindow()) {}

void WinCustomCIHSVAdjust::UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) {
    auto* f = As<ZbCustomCIHSVAdjust>(filter);
    if (!f) return;
    // There is no cast to float in these calls: position 57 of SlSat, over 100, arrives as the
    // double 0.57.
    f->InputSat(Input("SlSat"));
    f->InputVal(Input("SlBri"));
    f->InputHue(Input("SlHue"));
}

} // namespace kavio
