// WinCIEdges: the find-edges window (ZbCIEdges): the intensity, 0.00 to
// 1.00, at 1.00, in single precision.
#pragma once

#include "coreimage/dialogs/CIDialogFrame.h"

namespace kavio {

class WinCIEdges : public CIDialogFrame {
    Q_OBJECT

public:
    WinCIEdges();
    QSlider* SlInt() const { return Slider("SlInt"); }
    QLabel* LbInt() const { return Label("LbInt"); }

protected:
    void UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) override;
};

} // namespace kavio
