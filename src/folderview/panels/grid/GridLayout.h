// GridLayout: the geometry of the thumbnail grid, as a value computed from
// the control's size, whether a headline is shown and the cell's minimum
// size. Painting, the redraw of one cell and the window's scroll counts all
// take their numbers from here, so they cannot disagree.
//
//   cell area   left 6, top 6 (24 under the 18-point headline), width
//               control width - 12, height control height - 6 - top: a
//               6-point margin on every side;
//   columns     area width div minimum cell width, rows area height div
//               minimum cell height, each at least 1 for the layout;
//   cells       the columns share the area's width and the rows its height
//               (the remainders stay at the right and the bottom): item
//               first + k takes column k mod columns, row k div columns.
//
// XCount and YCount are the scroll bar's counts: the same divisions without
// the raise to 1, so 0 when not even one cell fits. ViewRange is the wider
// range the window loads previews for: the whole control divided by the
// minimum cell, without margins or headline.
//
// Divisions truncate toward zero. A minimum cell size below 1 counts as 1.
// Pure value type; any thread.
#pragma once

#include "core/geometry/Coordinates.h"

#include <cstdint>

namespace kavio {

class GridLayout {
public:
    static constexpr int64_t kMargin = 6;
    static constexpr int64_t kHeadLineHeight = 18;

    GridLayout(int64_t width, int64_t height, bool headline, int64_t minWidth, int64_t minHeight);

    const Coordinates::sRect& Area() const { return area_; }
    int64_t Columns() const { return columns_; }
    int64_t Rows() const { return rows_; }
    int64_t CellWidth() const { return cellWidth_; }
    int64_t CellHeight() const { return cellHeight_; }
    // Cells laid out: Columns x Rows.
    int64_t Cells() const { return columns_ * rows_; }
    // The cell k places after the first laid-out one (k from 0).
    Coordinates::sRect CellAt(int64_t k) const;

    int64_t XCount() const;
    int64_t YCount() const;

    // The visible range for `count` items: start is firstNum clamped into
    // 1..count (1 for an empty folder), count is columns x rows of the whole
    // control, each at least 1.
    static Coordinates::sRange ViewRange(int64_t width, int64_t height, int64_t minWidth, int64_t minHeight,
                                         int64_t firstNum, int64_t count);
    // The first item laid out: firstNum, at least 1.
    static int64_t FirstLaidOut(int64_t firstNum) { return firstNum < 1 ? 1 : firstNum; }

private:
    Coordinates::sRect area_;
    int64_t minWidth_;
    int64_t minHeight_;
    int64_t columns_;
    int64_t rows_;
    int64_t cellWidth_;
    int64_t cellHeight_;
};

} // namespace kavio
