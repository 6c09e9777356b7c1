// WinCIColorControls: the brightness and contrast window of the colour
// controls filter (ZbCIColorControls): brightness -1.00 to 1.00 and contrast
// 0.25 to 4.00. A third row, saturation at 1.00, lies beyond the window's
// right edge and is never seen; it still sets the filter's saturation at
// every update, before brightness and contrast. All in single precision.
#pragma once

#include "coreimage/dialogs/CIDialogFrame.h"

namespace kavio {

class WinCIColorControls : public CIDialogFrame {
    Q_OBJECT

public:
    WinCIColorControls();
    QSlider* SlSat() const { return Slider("SlSat"); }
    QSlider* SlBri() const { return Slider("SlBri"); }
    QSlider* SlCont() const { return Slider("SlCont"); }
    QLabel* LbSat() const { return Label("LbSat"); }
    QLabel* LbBri() const { return Label("LbBri"); }
    QLabel* LbCont() const { return Label("LbCont"); }

protected:
    void UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) override;
};

} // namespace kavio
