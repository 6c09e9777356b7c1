/*
 * Provides the angle and distance sliders of the motion blur window and writes both values to its
 * filter.
 */
#include "coreimage/dialogs/WinCIMotionBlur.h"

#include "coreimage/filters/MotionFilters.h"
#include "messages/MC.h"

namespace kavio {

using namespace CIDialogs;

namespace {

const WindowSpec& MotionBlurWindow() {
    // The two rows scale differently. The angle has divisor 1 and the flag for radians, while the
    // distance is divided by 100, so its start of 2000 means 20.0 pixels.
    static const WindowSpec spec{
        &MC::Act_MotionBlur,
        212,
        {
            {"SlAngle", "LbAngle", 0, 360, 0, "0.0", 1, true},
            {"SlRad", "LbRad", 0, 10000, 2000, "0.0", 100},
        },
        {
            Caption("Label3", {20, 38, 55, 20}, 10, &MC::Angle_c),
            SliderAt("SlAngle", {76, 35, 269, 23}, 11),
            ValueAt("LbAngle", {76, 62, 269, 20}, 12),
            Caption("Label4", {20, 97, 55, 20}, 13, &MC::Distance_c),
            SliderAt("SlRad", {76, 94, 269, 23}, 14),
            ValueAt("LbRad", {76, 121, 269, 20}, 15),
            PreviewAt({20, 172, 130, 20}, 16),
            OkAt("PushButton1", {265, 172, 80, 20}, 17),
            CancelAt("PushButton2", {173, 172, 80, 20}, 18),
        },
    };
    return spec;
}

} // namespace

WinCIMotionBlur::WinCIMotionBlur() : CIDialogFrame(MotionBlurWindow()) {}

void WinCIMotionBlur::UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) {
    auto* f = As<ZbCIMotionBlur>(filter);
    if (!f) return;
    // A slider at 90 gives about 1.5708 here; the conversion is done by Input, not by the filter
    // call.
    f->inputAngle(float(Input("SlAngle")));
    f->inputRadius(float(Input("SlRad")));
}

} // namespace kavio
