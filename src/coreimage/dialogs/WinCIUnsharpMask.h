// WinCIUnsharpMask: the sharpen window of the unsharp mask
// (ZbCIUnsharpMask): the radius, 0.0 to 100.0 pixels in hundredths, at 2.5,
// and the intensity, 0.00 to 1.00, at 1.00; radius first, both in single
// precision. The lower row is created and tabbed first.
#pragma once

#include "coreimage/dialogs/CIDialogFrame.h"

namespace kavio {

class WinCIUnsharpMask : public CIDialogFrame {
    Q_OBJECT

public:
    WinCIUnsharpMask();
    QSlider* SlRad() const { return Slider("SlRad"); }
    QSlider* SlInt() const { return Slider("SlInt"); }
    QLabel* LbRad() const { return Label("LbRad"); }
    QLabel* LbInt() const { return Label("LbInt"); }

protected:
    void UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) override;
};

} // namespace kavio
