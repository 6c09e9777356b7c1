/*
 * Takes a zoom amount and a centre from three sliders, laid out by one static spec, and sets them
 * on the blur filter at each update.
 */
#include "coreimage/dialogs/WinCIZoomBlur.h"

#include "coreimage/filters/MotionFilters.h"
#include "messages/MC.h"

namespace kavio {

using namespace CIDialogs;

namespace {

const WindowSpec& ZoomBlurWindow() {
    // The amount starts at 2000 / 100 = 20.00 and the centre at 50 / 100 = 0.50 both ways.
    static const WindowSpec spec{
        &MC::Act_ZoomBlur,
        261,
        {
            {"SlAmt", "LbAmt", 0, 10000, 2000, "0.00", 100},
            {"SlX", "LbX", 0, 100, 50, "0.00", 100},
            {"SlY", "LbY", 0, 100, 50, "0.00", 100},
        },
        {
            Caption("Label1", {20, 97, 55, 20}, 0, &MC::CenterX_c),
            SliderAt("SlX", {76, 94, 269, 23}, 1),
            ValueAt("LbX", {76, 121, 269, 20}, 6),
            Caption("Label2", {20, 156, 55, 20}, 7, &MC::CenterY_c),
            SliderAt("SlY", {76, 153, 269, 23}, 8),
            ValueAt("LbY", {76, 180, 269, 20}, 9),
            Caption("Label3", {20, 38, 55, 20}, 10, &MC::Zoom_c),
            SliderAt("SlAmt", {76, 35, 269, 23}, 11),
            ValueAt("LbAmt", {76, 62, 269, 20}, 12),
            PreviewAt({20, 221, 130, 20}, 13),
            OkAt("PushButton1", {265, 221, 80, 20}, 14),
            CancelAt("PushButton2", {173, 221, 80, 20}, 15),
        },
    };
    return spec;
}

} // namespace

WinCIZoomBlur::WinCIZoomBlur() : CIDialogFrame(ZoomBlurWindow()) {}

void WinCIZoomBlur::UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) {
    auto* f = As<ZbCIZoomBlur>(filter);
    // When As yields no ZbCIZoomBlur the update ends here, with no input set.
    if (!f) return;
    // With the sliders at 25 and 50 the point is (0.25, 0.5), which on a picture of 800 by 600
    // means (200, 300); the true marks it as relative.
    f->inputCenter(float(Input("SlX")), float(Input("SlY")), true);
    f->inputAmount(float(Input("SlAmt")));
}

} // namespace kavio
