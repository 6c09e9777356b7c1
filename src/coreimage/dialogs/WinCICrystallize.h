// WinCICrystallize: the setting window of the crystallize filter
// (ZbCICrystallize): the radius in whole pixels, 1 to 100, at 20, passed
// unscaled as an integer (shown "##0.0"). Its own row geometry; the check
// box is created before the value label; OK and Cancel are PushButton3 and
// PushButton4; the window property "Composite" is set (no effect here). The
// filter's centre is left as it is.
#pragma once

#include "coreimage/dialogs/CIDialogFrame.h"

namespace kavio {

class WinCICrystallize : public CIDialogFrame {
    Q_OBJECT

public:
    WinCICrystallize();
    QSlider* SlRadius() const { return Slider("SlRadius"); }
    QLabel* LbRadius() const { return Label("LbRadius"); }
    QPushButton* PushButton3() const { return Button("PushButton3"); }
    QPushButton* PushButton4() const { return Button("PushButton4"); }

protected:
    void UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) override;
};

} // namespace kavio
