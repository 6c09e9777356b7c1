// WinCIGloom: the setting window of the gloom filter (ZbCIGloom): the bloom
// window's rows and controls (WinCIBloom.h) under the gloom title.
#pragma once

#include "coreimage/dialogs/CIDialogFrame.h"

namespace kavio {

class WinCIGloom : public CIDialogFrame {
    Q_OBJECT

public:
    WinCIGloom();
    QSlider* SlRad() const { return Slider("SlRad"); }
    QSlider* SlInt() const { return Slider("SlInt"); }
    QLabel* LbRad() const { return Label("LbRad"); }
    QLabel* LbInt() const { return Label("LbInt"); }

protected:
    void UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) override;
};

} // namespace kavio
