// WinCIExposureAdjust: the setting window of the exposure filter
// (ZbCIExposureAdjust): one slider, -5.00 to 5.00 stops in hundredths, at 0,
// reaching the filter in single precision.
#pragma once

#include "coreimage/dialogs/CIDialogFrame.h"

namespace kavio {

class WinCIExposureAdjust : public CIDialogFrame {
    Q_OBJECT

public:
    WinCIExposureAdjust();
    QSlider* SlEV() const { return Slider("SlEV"); }
    QLabel* LbEV() const { return Label("LbEV"); }

protected:
    void UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) override;
};

} // namespace kavio
