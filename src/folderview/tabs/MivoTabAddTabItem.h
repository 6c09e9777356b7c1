// MivoTabAddTabItem: the add-tab button a tab bar shows after its last tab. A
// MivoTabItem without title or close box, 20 pixels wide, showing a plus sign
// (a 16 × 16 picture: two 2-pixel strokes from 5 to 11 crossing at (8, 8) in
// the item's BorderColor, its white transparent). A press anywhere on it
// appends a new selected tab to its bar; the press is never a close-box press.
//
// A styled subclass replaces the icon in its own constructor. Main thread only;
// the constructor raises the picture factory's exception when the plus picture
// cannot be made.
#pragma once

#include "folderview/tabs/MivoTabItem.h"

namespace kavio {

class MivoTabAddTabItem : public MivoTabItem {
    Q_OBJECT

public:
    explicit MivoTabAddTabItem(MivoTabBar* bar);

    // Appends and selects a new tab when the point is on the button and the
    // bar is alive; always false.
    bool MouseDown(int64_t x, int64_t y) override;

    // The plus picture in the given colour.
    static Picture PlusPicture(const QColor& colour);

protected:
    // Centred in the button: (trunc((Width - IconSize) / 2 - 1),
    // trunc((Height - IconSize) / 2 - 1), IconSize, IconSize).
    sRect AreaIcon() const override;
};

} // namespace kavio
