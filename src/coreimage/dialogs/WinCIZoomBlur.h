// WinCIZoomBlur: the setting window of the zoom blur (ZbCIZoomBlur): the
// amount, 0.00 to 100.00, and the centre as shares of the picture's width
// and height (0.00 to 1.00, a relative point that follows whatever picture
// the filter is given). The centre is set before the amount. The amount row
// stands on top though the window creates and tabs it after the centre.
#pragma once

#include "coreimage/dialogs/CIDialogFrame.h"

namespace kavio {

class WinCIZoomBlur : public CIDialogFrame {
    Q_OBJECT

public:
    WinCIZoomBlur();
    QSlider* SlAmt() const { return Slider("SlAmt"); }
    QSlider* SlX() const { return Slider("SlX"); }
    QSlider* SlY() const { return Slider("SlY"); }
    QLabel* LbAmt() const { return Label("LbAmt"); }
    QLabel* LbX() const { return Label("LbX"); }
    QLabel* LbY() const { return Label("LbY"); }

protected:
    void UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) override;
};

} // namespace kavio
