/*
 * Offers a whole-pixel radius slider and passes its value to the crystallize filter as an integer.
 */
#include "coreimage/dialogs/WinCICrystallize.h"

#include "coreimage/filters/CellFilters.h"
#include "messages/MC.h"

namespace kavio {

using namespace CIDialogs;

namespace {

const WindowSpec& CrystallizeWindow() {
    // With divisor 1 the slider position is the radius itself: 20 means 20 pixels. The minimum of
    // 1 keeps the slider from giving a zero radius. The closing true sets the window property
    // "Composite", which the other windows here leave out.
    static const WindowSpec spec{
        &MC::Act_Crystallize,
        161,
        {
            {"SlRadius", "LbRadius", 1, 100, 20, "##0.0", 1},
        },
        {
            Caption("Label1", {20, 34, 55, 20}, 0, &MC::Radious_c),
            SliderAt("SlRadius", {73, 34, 272, 23}, 1),
            PreviewAt({20, 121, 130, 20}, 5),
            ValueAt("LbRadius", {73, 61, 272, 20}, 6),
            OkAt("PushButton3", {265, 121, 80, 20}, 7),
            CancelAt("PushButton4", {173, 121, 80, 20}, 8),
        },
        true,
    };
    return spec;
}

} // namespace

WinCICrystallize::WinCICrystallize() : CIDialogFrame(CrystallizeWindow()) {}

void WinCICrystallize::UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) {
    auto* f = As<ZbCICrystallize>(filter);
    if (!f) return;
    f->inputRadius(int(Input("SlRadius"))); // whole pixels, unscaled
}

} // namespace kavio
