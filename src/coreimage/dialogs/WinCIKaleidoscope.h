// WinCIKaleidoscope: the setting window of the kaleidoscope
// (ZbCIKaleidoscope): the angle in whole degrees, 0 to 360, reaching the
// filter in radians (single precision), and the centre as shares of the
// picture's width and height (a relative point). The centre is set before
// the angle. The angle row stands on top though created and tabbed last.
#pragma once

#include "coreimage/dialogs/CIDialogFrame.h"

namespace kavio {

class WinCIKaleidoscope : public CIDialogFrame {
    Q_OBJECT

public:
    WinCIKaleidoscope();
    QSlider* SlAngle() const { return Slider("SlAngle"); }
    QSlider* SlX() const { return Slider("SlX"); }
    QSlider* SlY() const { return Slider("SlY"); }
    QLabel* LbAngle() const { return Label("LbAngle"); }
    QLabel* LbX() const { return Label("LbX"); }
    QLabel* LbY() const { return Label("LbY"); }

protected:
    void UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) override;
};

} // namespace kavio
