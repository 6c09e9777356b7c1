// WinCINoiseReduction: the setting window of the noise reduction
// (ZbCINoiseReduction): the noise level, 0 to 0.1 in thousandths, at 0.002,
// and the sharpness, 0 to 2 in thousandths, at 0.4, both shown with two
// decimals and reaching the filter in single precision, level first. The
// sharpness row carries the intensity caption.
#pragma once

#include "coreimage/dialogs/CIDialogFrame.h"

namespace kavio {

class WinCINoiseReduction : public CIDialogFrame {
    Q_OBJECT

public:
    WinCINoiseReduction();
    QSlider* SlLevel() const { return Slider("SlLevel"); }
    QSlider* SlSharp() const { return Slider("SlSharp"); }
    QLabel* LbLevel() const { return Label("LbLevel"); }
    QLabel* LbSharp() const { return Label("LbSharp"); }

protected:
    void UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) override;
};

} // namespace kavio
