// OpeningAnimatedPanel: the thumbnail panel as its opening animation
// (PanelOpeningAnimator) sees it: the horizontal offset of the panel's
// content, the flag that asks the panel to keep its pictures while the
// animation runs, and a repaint request. The thumbnail panel implements it.
// Main thread only.
#pragma once

#include <cstdint>

namespace kavio {

class OpeningAnimatedPanel {
public:
    virtual ~OpeningAnimatedPanel() = default;
    virtual int64_t OffsetX() const = 0;
    virtual void SetOffsetX(int64_t offset) = 0;
    virtual bool ShouldStokImg() const = 0;
    virtual void SetShouldStokImg(bool keep) = 0;
    // Asks for a repaint of the panel (it paints later, in the event loop).
    virtual void Redraw() = 0;
};

} // namespace kavio
