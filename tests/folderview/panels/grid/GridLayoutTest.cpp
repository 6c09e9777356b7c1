// The grid's geometry as a value: cell area, counts, cells and the visible
// range. Minimum cell 94 x 105 (icon size 80 with a 12-point text).
#include "folderview/panels/grid/GridLayout.h"

#include "support/CoordinatesPrint.h"

#include <gtest/gtest.h>

namespace kavio {
namespace {

using Coordinates::sRange;
using Coordinates::sRect;

// Checks the arithmetic that turns a control's size into a grid, with plain numbers and no widget.
// A layout takes 6 points off each side, and 18 more off the top for a headline, then divides the
// rest by the minimum cell to get columns and rows, and stretches the cells to share the area.
// ViewRange is static and works apart from that: it divides the whole control, margins included.
constexpr int64_t kMinW = 94;
constexpr int64_t kMinH = 105;

// Columns and Rows stay at 1 or more, while XCount and YCount keep the plain quotient, which can
// be 0. At 90 wide the area is 78 and 78 / 94 gives 0, so one column of 78 is laid out but XCount
// is 0.
TEST(GridLayout, AreaCountsAndCellSizes) {
    struct Row {
        const char* label;
        int64_t width, height;
        bool headline;
        sRect area;
        int64_t columns, rows, cellW, cellH, xCount, yCount;
    } rows[] = {
        {"400 wide holds 4 columns of 100", 412, 642, false, {6, 6, 400, 630}, 4, 6, 100, 105, 4, 6},
        {"headline moves the area down by 18", 412, 642, true, {6, 24, 400, 612}, 4, 5, 100, 122, 4, 5},
        {"narrower than a cell: one column laid out, none counted", 90, 300, false, {6, 6, 78, 288}, 1, 2, 78, 144,
         0, 2},
        {"lower than a cell", 412, 100, false, {6, 6, 400, 88}, 4, 1, 100, 88, 4, 0},
        {"smaller than the margins", 8, 8, false, {6, 6, -4, -4}, 1, 1, -4, -4, 0, 0},
        // 6 points more height than the area would give a third row the
        // painting does not lay out.
        {"rows as painted", 412, 323, false, {6, 6, 400, 311}, 4, 2, 100, 155, 4, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const GridLayout layout(row.width, row.height, row.headline, kMinW, kMinH);
        EXPECT_EQ(layout.Area(), row.area);
        EXPECT_EQ(layout.Columns(), row.columns);
        EXPECT_EQ(layout.Rows(), row.rows);
        EXPECT_EQ(layout.CellWidth(), row.cellW);
        EXPECT_EQ(layout.CellHeight(), row.cellH);
        EXPECT_EQ(layout.XCount(), row.xCount);
        EXPECT_EQ(layout.YCount(), row.yCount);
    }
}

TEST(GridLayout, CellsGoRowByRowAndYCountIsWhatIsLaidOut) {
    const GridLayout layout(412, 323, true, kMinW, kMinH);
    // The literal 4 in the last-row sum below depends on this.
    ASSERT_EQ(layout.Columns(), 4);
    EXPECT_EQ(layout.CellAt(0), (sRect{6, 24, 100, 146}));
    EXPECT_EQ(layout.CellAt(3), (sRect{306, 24, 100, 146}));
    EXPECT_EQ(layout.CellAt(4), (sRect{6, 170, 100, 146}));
    // Every row YCount counts has its cells inside the area.
    const int64_t lastRowBottom = layout.CellAt(layout.YCount() * 4 - 1).y + layout.CellHeight();
    // Row two ends at 170 + 146 = 316, within the area's bottom of 24 + 293 = 317; the odd point
    // is lost when 293 / 2 rounds down.
    EXPECT_LE(lastRowBottom, layout.Area().y + layout.Area().h);
    EXPECT_EQ(layout.YCount(), layout.Rows());
}

// Only the start is clamped to the folder. The length comes from the size alone, so starting at
// item 100 of 100 still gives 24.
TEST(GridLayout, ViewRangeClampsTheStartAndCountsTheWholeControl) {
    struct Row {
        const char* label;
        int64_t width, height, firstNum, count;
        sRange expected;
    } rows[] = {
        {"whole control, no margins", 412, 642, 1, 100, {1, 4 * 6}},
        {"first beyond the end", 412, 642, 500, 100, {100, 24}},
        {"first 0", 412, 642, 0, 100, {1, 24}},
        {"first negative", 412, 642, -7, 100, {1, 24}},
        {"empty folder starts at 1", 412, 642, 5, 0, {1, 24}},
        {"smaller than a cell still counts one", 20, 20, 3, 10, {3, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(GridLayout::ViewRange(row.width, row.height, kMinW, kMinH, row.firstNum, row.count),
                  row.expected);
    }
}

TEST(GridLayout, AMinimumCellBelowOneCountsAsOne) {
    const GridLayout layout(30, 30, false, 0, -3);
    EXPECT_EQ(layout.Columns(), 18);
    EXPECT_EQ(layout.Rows(), 18);
    // 30 x 30 cells of one point make 900, though the folder has 5 items.
    EXPECT_EQ(GridLayout::ViewRange(30, 30, 0, 0, 1, 5), (sRange{1, 900}));
}

} // namespace
} // namespace kavio
