// WinCIPixellate: the setting window of the pixellation (ZbCIPixellate):
// the cell size, 1.0 to 100.0 pixels in hundredths, at 8.0 (single
// precision), then the centre, always the middle of the picture as a
// relative point, at every update.
#pragma once

#include "coreimage/dialogs/CIDialogFrame.h"

namespace kavio {

class WinCIPixellate : public CIDialogFrame {
    Q_OBJECT

public:
    WinCIPixellate();
    QSlider* SlSize() const { return Slider("SlSize"); }
    QLabel* LbSize() const { return Label("LbSize"); }

protected:
    void UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) override;
};

} // namespace kavio
