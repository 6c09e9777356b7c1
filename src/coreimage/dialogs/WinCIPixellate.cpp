/*
 * Describes a one-slider window in a spec built once, hands it to the frame in the constructor,
 * and copies the slider's value into the filter on update.
 */
#include "coreimage/dialogs/WinCIPixellate.h"

#include "coreimage/filters/CellFilters.h"
#include "messages/MC.h"

namespace kavio {

using namespace CIDialogs;

namespace {

const WindowSpec& PixellateWindow() {
    static const WindowSpec spec{
        &MC::Act_Pixellate,
        147,
        {
            {"SlSize", "LbSize", 100, 10000, 800, "0.0", 100},
        },
        {
            Caption("Label1", {20, 35, 55, 20}, 0, &MC::Size_c),
            SliderAt("SlSize", {76, 32, 269, 23}, 1),
            ValueAt("LbSize", {76, 59, 269, 20}, 6),
            PreviewAt({20, 107, 130, 20}, 7),
            OkAt("PushButton1", {265, 107, 80, 20}, 8),
            CancelAt("PushButton2", {173, 107, 80, 20}, 9),
        },
    };
    return spec;
}

} // namespace

WinCIPixellate::WinCIPixellate() : CIDialogFrame(PixellateWindow()) {}

void WinCIPixellate::UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) {
    auto* f = As<ZbCIPixellate>(filter);
    if (!f) return;
    // SlSize moves in hundredths, so the start position 800 gives 8.0. The label shows one
    // decimal, yet position 1234 sends 12.34.
    f->inputScale(float(Input("SlSize")));
    f->inputCenter(0.5f, 0.5f, true);
}

} // namespace kavio
