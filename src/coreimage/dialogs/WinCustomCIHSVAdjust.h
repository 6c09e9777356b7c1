// WinCustomCIHSVAdjust: the setting window of the hue, saturation and
// brightness chain (ZbCustomCIHSVAdjust): hue in whole degrees (-180 to 180),
// saturation 0.00 to 3.00 and brightness -1.00 to 1.00, all reaching the
// chain in double precision, in the order saturation, brightness, hue. The
// hue row stands on top though the window creates and tabs it last.
#pragma once

#include "coreimage/dialogs/CIDialogFrame.h"

namespace kavio {

class WinCustomCIHSVAdjust : public CIDialogFrame {
    Q_OBJECT

public:
    WinCustomCIHSVAdjust();
    QSlider* SlHue() const { return Slider("SlHue"); }
    QSlider* SlSat() const { return Slider("SlSat"); }
    QSlider* SlBri() const { return Slider("SlBri"); }
    QLabel* LbHue() const { return Label("LbHue"); }
    QLabel* LbSat() const { return Label("LbSat"); }
    QLabel* LbBri() const { return Label("LbBri"); }

protected:
    void UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) override;
};

} // namespace kavio
