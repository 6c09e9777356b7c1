// WinCITriangleTile: the setting window of the triangle tiling
// (ZbCITriangleTile): the angle in whole degrees, 0 to 360, reaching the
// filter in radians, the tile width, 0.0 to 200.0 pixels in hundredths, and
// the centre as shares of the picture's width and height (a relative point);
// all in single precision, set centre, angle, width. The angle and width
// rows stand on top though created and tabbed after the centre rows.
#pragma once

#include "coreimage/dialogs/CIDialogFrame.h"

namespace kavio {

class WinCITriangleTile : public CIDialogFrame {
    Q_OBJECT

public:
    WinCITriangleTile();
    QSlider* SlAngle() const { return Slider("SlAngle"); }
    QSlider* SlWidth() const { return Slider("SlWidth"); }
    QSlider* SlX() const { return Slider("SlX"); }
    QSlider* SlY() const { return Slider("SlY"); }
    QLabel* LbAngle() const { return Label("LbAngle"); }
    QLabel* LbWidth() const { return Label("LbWidth"); }
    QLabel* LbX() const { return Label("LbX"); }
    QLabel* LbY() const { return Label("LbY"); }

protected:
    void UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) override;
};

} // namespace kavio
