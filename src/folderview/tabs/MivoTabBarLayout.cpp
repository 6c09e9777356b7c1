// MivoTabBar: layout, glides, painting and hit testing.
#include "folderview/tabs/MivoTabBar.h"

#include "folderview/tabs/MivoTabSepBar.h"
#include "widgets/tween/MivoTweenContainer.h"

#include <QtGui/QPainter>
#include <algorithm>
#include <cmath>

namespace kavio {

namespace {
// Glide speeds in pixels per millisecond; Alt slows every glide.
constexpr double kSpeed = 0.5;
constexpr double kSlowSpeed = 0.1;
} // namespace

// Left takes the new slot at once while PhysicalLeft travels there from wherever it is now, so hit
// testing, which reads Left, works with the final places during a glide. The early return keeps a
// repeated Arrange from restarting a glide already bound for x. A glide of 100 pixels lasts 100 /
// 0.5 + 1 = 201 ms, or 1001 ms at the slow speed.
bool MivoTabBar::GlideTo(MivoTabItem& item, int x, double speed) {
    if (item.Left == x) return false;
    const double from = item.PhysicalLeft;
    TweenContainer()->TweenFor(&item, QStringLiteral("PhysicalLeft"))
        ->StartTween(from, double(x), std::abs(double(x) - from) / speed + 1.0);
    item.Left = x;
    return true;
}

void MivoTabBar::Arrange() {
    const double speed = Keys().OptionDown() ? kSlowSpeed : kSpeed;
    const int n = TabCount();
    const MivoTabItem* current = CrTab();
    const int barWidth = width();
    const int itemHeight = height() - 3;
    int sysWidth = 0;
    for (const MivoTabItemRef& s : SysTabList) sysWidth += s->Width + 1;

    int step = DefaultTabWidth;
    if (n >= 2) {
        // The step is how far an unselected tab advances x, not its width, so neighbours may
        // overlap. With a bar of 600, four tabs, a default width of 200 and system items taking
        // 21, (600 - 3 - 200 - 21) / 3 = 125.3 gives a step of 125.
        const double room = double(barWidth - (n - 1) - DefaultTabWidth - sysWidth) / double(n - 1);
        // Bounded below at 0, so that no tab runs left of the bar's start.
        step = std::clamp(int(std::trunc(room)), 0, DefaultTabWidth);
    }

    int x = 1;
    bool moved = false;
    for (const MivoTabItemRef& t : TabList) {
        moved = GlideTo(*t, x, speed) || moved;
        t->Width = DefaultTabWidth;
        // The system items' room stays free: in that example, with the first tab selected, the
        // last starts at 454 and is cut to 579 - 454 = 125.
        if (t->Left + t->Width > barWidth - sysWidth) t->Width = barWidth - sysWidth - t->Left;
        t->Height = itemHeight;
        t->IsSelected = t.get() == current;
        t->IconSize = t->Height - 4;
        x += (t.get() == current ? DefaultTabWidth : step) + 1;
    }
    for (const MivoTabItemRef& s : SysTabList) {
        moved = GlideTo(*s, x, speed) || moved;
        s->Height = itemHeight;
        s->IsSelected = false;
        x += s->Width + 1;
    }
    if (moved) TweenContainer()->Start(50);
}

void MivoTabBar::Paint() {
    Arrange();
    update();
}

void MivoTabBar::paintEvent(QPaintEvent*) {
    QPainter g(this);
    PaintBar(g);
}

void MivoTabBar::PaintBar(QPainter& g) {
    if (!Event_PaintBackground(g)) g.fillRect(rect(), BackgroundColor);
    // In list order: a tab covers the overlapping part of the one to its
    // left, the selected one included.
    for (const MivoTabItemRef& t : TabList) t->Paint(g);
    for (const MivoTabItemRef& s : SysTabList) s->Paint(g);
    if (sepBar_) {
        const MivoTabItem* current = CrTab();
        // A tab being dragged is hidden, and the strip is then painted with no current tab.
        if (current && !current->Visible) current = nullptr;
        sepBar_->Paint(g, QRect(0, height() - 3, width(), 3), current);
    }
}

// ---- hit testing

int MivoTabBar::TabIndexAtPoint(int x, bool forInsert) const {
    if (TabList.empty()) return -1;
    const MivoTabItem& last = *TabList.back();
    int r = last.Left + last.Width;
    const bool draggingSelected = draggingTabItem_ && draggingTabItem_->IsSelected;
    // From right to left, because a later tab is painted over the one before it and must win where
    // they overlap. Hidden tabs count too, so the empty place of a dragged tab is still found.
    for (int i = TabCount() - 1; i >= 0; --i) {
        const MivoTabItem& t = *TabList[size_t(i)];
        // Here r is the left edge of the next tab, or the last tab's right edge: with r at 500 and
        // a default width of 200, x from 300 to 500 gives i.
        if (forInsert && !draggingSelected && i >= 1 && i - 1 == CrIndex()) {
            // Right of the selected tab: the insertion place of this tab.
            if (r - DefaultTabWidth <= x && x <= r) return i;
            r -= DefaultTabWidth;
        } else {
            if (t.Left <= x && x <= t.Left + t.Width) return i;
            r = t.Left;
        }
    }
    return -1;
}

int MivoTabBar::SysTabIndexAtPoint(int x) const {
    for (size_t i = 0; i < SysTabList.size(); ++i) {
        const MivoTabItem& s = *SysTabList[i];
        if (s.Visible && s.Left <= x && x <= s.Left + s.Width) return int(i);
    }
    return -1;
}

MivoTabItem* MivoTabBar::TabAtPoint(int x) const {
    if (MivoTabItem* tab = GetAt(TabIndexAtPoint(x, false))) return tab;
    const int s = SysTabIndexAtPoint(x);
    return s >= 0 ? SysTabList[size_t(s)].get() : nullptr;
}

Coordinates::sPoint MivoTabBar::toLocal(const MivoTabItem& item, int x, int y) {
    return {int64_t(x) - item.Left, y};
}

} // namespace kavio
