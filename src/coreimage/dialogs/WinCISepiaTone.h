// WinCISepiaTone: the setting window of the sepia toning (ZbCISepiaTone):
// the intensity, 0.00 to 1.00, at 1.00, in single precision.
#pragma once

#include "coreimage/dialogs/CIDialogFrame.h"

namespace kavio {

class WinCISepiaTone : public CIDialogFrame {
    Q_OBJECT

public:
    WinCISepiaTone();
    QSlider* SlInt() const { return Slider("SlInt"); }
    QLabel* LbInt() const { return Label("LbInt"); }

protected:
    void UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) override;
};

} // namespace kavio
