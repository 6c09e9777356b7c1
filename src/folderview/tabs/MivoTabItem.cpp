/*
 * Derives a tab's item-local rectangles from its current sizes and turns points into area codes,
 * on which the mouse handling rests. Nothing is cached, so hit tests follow a change of Width,
 * Height or IconSize at once. A press stores its point; a release acts when both points lie in the
 * same area, and without a bar neither does anything.
 */
#include "folderview/tabs/MivoTabItem.h"

#include "folderview/tabs/MivoTabBar.h"

#include <cmath>

namespace kavio {

namespace {
// Rounds toward zero: a height of 15 with a 16 pixel icon gives -0.5 and so 0, not -1.
int64_t Trunc(double v) { return int64_t(std::trunc(v)); }
} // namespace

MivoTabItem::MivoTabItem(MivoTabBar* bar) : parent_(bar) {}

MivoTabItem::~MivoTabItem() = default;

MivoTabBar* MivoTabItem::Parent() const { return parent_.data(); }

// ---- areas

Coordinates::sRect MivoTabItem::AreaItem() const { return {0, 0, Width, Height}; }

Coordinates::sRect MivoTabItem::AreaCloseBox() const {
    if (!HasCloseBox) return {};
    return {2, int64_t(std::ceil((Height - 12) * 0.5)), 12, 12};
}

Coordinates::sRect MivoTabItem::AreaIcon() const {
    return {HasCloseBox ? 16 : 2, Trunc((Height - IconSize) * 0.5), IconSize, IconSize};
}

// With the default sizes, close box and info line, x is 34, y is max(2, -2) = 2 and the width is
// 120 - 34 - 14 = 72.
Coordinates::sRect MivoTabItem::AreaTitle() const {
    const int64_t x = HasCloseBox ? IconSize + 18 : IconSize + 4;
    const int64_t y = IsShowInfo ? Trunc(std::max(2.0, (Height - 2.0 * TextSize) * 0.5))
                                 : Trunc((Height - TextSize) * 0.5);
    return {x, y, Width - x - 14, Trunc(TextSize * 1.5)};
}

Coordinates::sRect MivoTabItem::AreaInfo() const {
    if (!IsShowInfo) return {};
    sRect r = AreaTitle();
    r.y += TextSize;
    return r;
}

int MivoTabItem::AreaAt(int64_t x, int64_t y) const {
    // An item without a close box has an empty record there, which is no area.
    const sRect closeBox = AreaCloseBox();
    // Edges count as inside, so without the size test the empty record at the origin would claim
    // the point (0, 0).
    if (closeBox.w > 0 && closeBox.h > 0 && Coordinates::IsIn(closeBox, x, y)) return kAreaCloseBox;
    if (Coordinates::IsIn(AreaIcon(), x, y)) return kAreaIcon;
    if (Coordinates::IsIn(AreaTitle(), x, y)) return kAreaTitle;
    if (Coordinates::IsIn(AreaItem(), x, y)) return kAreaItem;
    return kAreaNone;
}

// ---- mouse

void MivoTabItem::MouseEnter(int64_t x, int64_t y) { closeBoxFocused_ = AreaAt(x, y) == kAreaCloseBox; }

void MivoTabItem::MouseMove(int64_t x, int64_t y) { closeBoxFocused_ = AreaAt(x, y) == kAreaCloseBox; }

void MivoTabItem::MouseExit(int64_t, int64_t) { closeBoxFocused_ = false; }

bool MivoTabItem::MouseDown(int64_t x, int64_t y) {
    const int a = AreaAt(x, y);
    if (!Parent()) return false;
    clickPoint_ = {x, y};
    RepaintBar();
    return a == kAreaCloseBox;
}

void MivoTabItem::MouseUp(int64_t x, int64_t y) {
    const int a = AreaAt(x, y);
    MivoTabBar* bar = Parent();
    if (!bar) return;
    // Area codes are compared, not points: the mouse may move within the close box between press
    // and release.
    if (a != AreaAt(clickPoint_.x, clickPoint_.y)) return;
    if (a == kAreaCloseBox) {
        // The bar may drop its last reference to this item while removing it.
        const MivoTabItemRef keep = weak_from_this().lock();
        bar->RemoveTab(bar->IndexOf(this));
        Q_EMIT Removed();
    }
    RepaintBar();
}

void MivoTabItem::RepaintBar() const {
    if (MivoTabBar* bar = Parent()) bar->Paint();
}

} // namespace kavio
