// WinCIPointillize: the setting window of the pointillize filter
// (ZbCIPointillize): the radius, 1.0 to 100.0 pixels in hundredths, at 20.0,
// in single precision. The filter's centre is left as it is.
#pragma once

#include "coreimage/dialogs/CIDialogFrame.h"

namespace kavio {

class WinCIPointillize : public CIDialogFrame {
    Q_OBJECT

public:
    WinCIPointillize();
    QSlider* SlRad() const { return Slider("SlRad"); }
    QLabel* LbRad() const { return Label("LbRad"); }

protected:
    void UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) override;
};

} // namespace kavio
