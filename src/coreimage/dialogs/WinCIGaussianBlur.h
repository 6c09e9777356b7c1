// WinCIGaussianBlur: the soft-focus window of the Gaussian blur
// (ZbCIGaussianBlur): one slider for the radius, 0.0 to 100.0 pixels in
// hundredths (shown in tenths), at 10.0, reaching the filter in single
// precision.
#pragma once

#include "coreimage/dialogs/CIDialogFrame.h"

namespace kavio {

class WinCIGaussianBlur : public CIDialogFrame {
    Q_OBJECT

public:
    WinCIGaussianBlur();
    QSlider* SlRad() const { return Slider("SlRad"); }
    QLabel* LbRad() const { return Label("LbRad"); }

protected:
    void UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) override;
};

} // namespace kavio
