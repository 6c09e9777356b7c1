// WinCIColorPosterize: the setting window of the posterization
// (ZbCIColorPosterize): the number of levels, 0.00 to 30.00 in hundredths, at
// 6.00; the count stays fractional on its way (single precision). The row is
// captioned with the intensity caption.
#pragma once

#include "coreimage/dialogs/CIDialogFrame.h"

namespace kavio {

class WinCIColorPosterize : public CIDialogFrame {
    Q_OBJECT

public:
    WinCIColorPosterize();
    QSlider* SlLevel() const { return Slider("SlLevel"); }
    QLabel* LbLevel() const { return Label("LbLevel"); }

protected:
    void UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) override;
};

} // namespace kavio
