// WinCIMotionBlur: the setting window of the motion blur (ZbCIMotionBlur):
// the direction in whole degrees (0 to 360, reaching the filter in radians)
// and the distance, 0.0 to 100.0 pixels in hundredths; the angle is set
// first. No menu item shows this filter: the window opens for an edit that
// already holds one.
#pragma once

#include "coreimage/dialogs/CIDialogFrame.h"

namespace kavio {

class WinCIMotionBlur : public CIDialogFrame {
    Q_OBJECT

public:
    WinCIMotionBlur();
    QSlider* SlAngle() const { return Slider("SlAngle"); }
    QSlider* SlRad() const { return Slider("SlRad"); }
    QLabel* LbAngle() const { return Label("LbAngle"); }
    QLabel* LbRad() const { return Label("LbRad"); }

protected:
    void UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) override;
};

} // namespace kavio
