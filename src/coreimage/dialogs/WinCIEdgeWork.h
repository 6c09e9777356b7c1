// WinCIEdgeWork: the setting window of the edge work (ZbCIEdgeWork): the
// radius, 0.0 to 100.0 pixels, at 3.0; the label shows tenths while the
// filter gets hundredths (single precision).
#pragma once

#include "coreimage/dialogs/CIDialogFrame.h"

namespace kavio {

class WinCIEdgeWork : public CIDialogFrame {
    Q_OBJECT

public:
    WinCIEdgeWork();
    QSlider* SlRad() const { return Slider("SlRad"); }
    QLabel* LbRad() const { return Label("LbRad"); }

protected:
    void UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) override;
};

} // namespace kavio
