// WinCIGammaAdjust: the setting window of the gamma filter (ZbCIGammaAdjust):
// one slider for the power, 0.10 to 3.00 in hundredths, at 0.75, reaching
// the filter in single precision.
#pragma once

#include "coreimage/dialogs/CIDialogFrame.h"

namespace kavio {

class WinCIGammaAdjust : public CIDialogFrame {
    Q_OBJECT

public:
    WinCIGammaAdjust();
    QSlider* SlPow() const { return Slider("SlPow"); }
    QLabel* LbPow() const { return Label("LbPow"); }

protected:
    void UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) override;
};

} // namespace kavio
