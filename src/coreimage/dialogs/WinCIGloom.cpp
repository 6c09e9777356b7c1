/*
 * Reuses the bloom window's layout under another title and sends radius and intensity to the gloom
 * filter.
 */
#include "coreimage/dialogs/WinCIGloom.h"

#include "coreimage/dialogs/WinCIBloom.h"
#include "coreimage/filters/GaussianFilters.h"
#include "messages/MC.h"

namespace kavio {

using namespace CIDialogs;

namespace {

const WindowSpec& GloomWindow() {
    // A separate static copy, so the bloom window's title is not affected.
    static const WindowSpec spec = GlowWindow(&MC::Act_Gloom);
    return spec;
}

} // namespace

WinCIGloom::WinCIGloom() : CIDialogFrame(GloomWindow()) {}

void WinCIGloom::UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) {
    auto* f = As<ZbCIGloom>(filter);
    if (!f) return;
    f->inputRadius(float(Input("SlRad")));
    f->inputIntensity(float(Input("SlInt")));
}

} // namespace kavio
