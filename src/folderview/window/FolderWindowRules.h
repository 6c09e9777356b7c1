// FolderWindowRules: the arithmetic the folder window (WinTabFolderView)
// applies when it brings its members in line with a status and when it
// scrolls with the wheel, kept apart from the widgets so that each rule is
// tested on its own numbers.
//
// Columns: a panel may report fewer than one column (a grid narrower than
// one cell); every rule here that divides by or multiplies with the column
// count counts such a panel as one column wide.
//
// Item numbers are 1-based, indexes 0-based. Pure functions, any thread,
// except SetControlRect (a widget: main thread). Nothing raises.
#pragma once

#include "core/geometry/Coordinates.h"

#include <cstdint>
#include <vector>

class QWidget;

namespace kavio::FolderWindowRules {

// The column count the rules work with: at least 1.
int64_t Columns(int64_t xCount);

// The item the single view shows and selects: firstIndex + 1 clamped into
// 1 .. count (1 for an empty folder).
int64_t SingleViewNum(int64_t firstIndex, int64_t count);

// The panel's first item: the first item of the row that holds firstIndex;
// 1 when firstIndex is negative (unset).
int64_t PanelFirstNum(int64_t firstIndex, int64_t xCount);

// The vertical scroll bar of the panel, in rows (in items in the single
// view, whose panel is one column by one row).
struct ScrollValues {
    int64_t value = 0;
    int64_t pageStep = 1;
    int64_t maximum = 0;
    bool operator==(const ScrollValues&) const = default;
};
ScrollValues Scroll(int64_t firstIndex, int64_t count, int64_t xCount, int64_t yCount);

// The items whose cell views are dropped: all but a margin of max(100,
// shown) items on both sides of the visible range (start, shown). Zero, one
// or two inclusive ranges, in ascending order.
struct ItemSpan {
    int64_t first = 0;
    int64_t last = 0;
    bool operator==(const ItemSpan&) const = default;
};
std::vector<ItemSpan> ReleaseSpans(const Coordinates::sRange& visible, int64_t count);

// The height of the side bar's preview box: the wanted size, but the tree
// and its divider keep 100 pixels of the side bar; never below 0.
int64_t PreviewBoxHeight(int64_t previewboxSize, int64_t sidebarHeight);

// The first index after a wheel movement of `notches` rows (positive:
// down), kept between 0 and the first index of the last full page; the
// count is taken plus one, so the grid scrolls one row further when the
// items fill their last row.
int64_t WheelFirstIndex(int64_t firstIndex, int64_t notches, int64_t count, int64_t xCount, int64_t yCount);

// Puts a member where the rectangle says. A rectangle narrower or lower
// than 1 pixel hides the control (true when it was shown) and keeps its
// geometry; otherwise a hidden control is shown, and its position and size
// are set where they differ. True when anything changed. "Shown" is the
// control's own flag (QWidget::isHidden), not whether its window is on
// screen.
bool SetControlRect(QWidget* control, const Coordinates::sRect& rect);

} // namespace kavio::FolderWindowRules
