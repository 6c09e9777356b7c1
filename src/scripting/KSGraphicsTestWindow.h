// KSGraphicsTestWindow: the scratch window that shows a graphics script's
// picture when the script has no picture of its own to draw on. A document
// window of 400 x 300 (64 x 64 to 32000 x 32000) titled "GraphicsContext
// test window", shown when made; it holds its picture (the backdrop) while
// open and paints it, its mask applied, at each redraw. Closing it ends it;
// the script's context is not affected.
//
// Main thread only.
#pragma once

#include "runtime/Picture.h"

#include <QtWidgets/QWidget>

namespace kavio {

class KSGraphicsTestWindow : public QWidget {
public:
    KSGraphicsTestWindow();

    void SetBackdrop(Picture picture);
    Picture Backdrop() const { return backdrop_; }

    // The stored window properties, applied by the constructor.
    void Layout();
    // The window has no controls.
    void CreateControls() {}

    static const char* WindowTitle() { return "GraphicsContext test window"; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Picture backdrop_;
};

} // namespace kavio
