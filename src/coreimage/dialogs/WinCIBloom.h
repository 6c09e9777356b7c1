// WinCIBloom and its twin WinCIGloom (WinCIGloom.h): the setting windows of
// the glow filters (ZbCIBloom, ZbCIGloom): the radius, 0.0 to 100.0 pixels in
// hundredths, at 10.0, and the intensity, 0.00 to 1.00, at 1.00; radius
// first, both in single precision. The lower row is created and tabbed first.
// The two windows differ only in their title and the filter class they take.
#pragma once

#include "coreimage/dialogs/CIDialogFrame.h"

namespace kavio {

namespace CIDialogs {
// The glow windows' data under that title.
WindowSpec GlowWindow(TextKey title);
} // namespace CIDialogs

class WinCIBloom : public CIDialogFrame {
    Q_OBJECT

public:
    WinCIBloom();
    QSlider* SlRad() const { return Slider("SlRad"); }
    QSlider* SlInt() const { return Slider("SlInt"); }
    QLabel* LbRad() const { return Label("LbRad"); }
    QLabel* LbInt() const { return Label("LbInt"); }

protected:
    void UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) override;
};

} // namespace kavio
