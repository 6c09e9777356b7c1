// WinCICHueAdjust: the setting window of the hue rotation (ZbCIHueAdjust):
// one slider in whole degrees, -180 to 180, shown as an integer; the filter
// gets the radians rounded to single precision. No menu makes this filter:
// the window opens for an edit that already holds one.
#pragma once

#include "coreimage/dialogs/CIDialogFrame.h"

namespace kavio {

class WinCICHueAdjust : public CIDialogFrame {
    Q_OBJECT

public:
    WinCICHueAdjust();
    QSlider* SlHue() const { return Slider("SlHue"); }
    QLabel* LbHue() const { return Label("LbHue"); }

protected:
    void UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) override;
};

} // namespace kavio
