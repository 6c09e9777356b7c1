/*
 * Turns a first index, an item count and a grid size into panel positions, scroll bar values,
 * releasable items and a wheel target. Divisions go through Columns, which keeps the divisor at 1
 * or more. SetControlRect stands apart: it applies a computed rectangle to a widget.
 */
#include "folderview/window/FolderWindowRules.h"

#include "core/util/Helpers.h"

#include <QtWidgets/QWidget>
#include <algorithm>
#include <cmath>

namespace kavio::FolderWindowRules {

int64_t Columns(int64_t xCount) { return std::max<int64_t>(xCount, 1); }

int64_t SingleViewNum(int64_t firstIndex, int64_t count) {
    return Math::BetweenInt(Math::SatAdd(firstIndex, 1), 1, count);
}

int64_t PanelFirstNum(int64_t firstIndex, int64_t xCount) {
    if (firstIndex < 0) return 1;
    const int64_t columns = Columns(xCount);
    // Integer division drops the place within the row: index 7 in 3 columns gives 3 * 2 + 1 = 7,
    // the first item of the row holding items 7 to 9.
    return columns * (firstIndex / columns) + 1;
}

ScrollValues Scroll(int64_t firstIndex, int64_t count, int64_t xCount, int64_t yCount) {
    const int64_t columns = Columns(xCount);
    ScrollValues out;
    out.value = firstIndex / columns; // toward zero: an unset index (-1) gives 0
    out.pageStep = std::max<int64_t>(1, yCount - 1);
    if (columns == 1 && yCount == 1) {
        out.maximum = count - 1;
    } else {
        // With 10 items in 3 columns and 2 visible rows this is 3.33 - 2 + 1 = 2.33, cut to 2:
        // rows 2 and 3 are the last page.
        const double rowsAfterPage = double(count) / double(columns) - double(yCount) + 1.0;
        out.maximum = std::max<int64_t>(Math::TruncSat(rowsAfterPage), 0);
    }
    return out;
}

std::vector<ItemSpan> ReleaseSpans(const Coordinates::sRange& visible, int64_t count) {
    const int64_t margin = std::max<int64_t>(100, visible.count);
    const int64_t keepFrom = visible.start - margin;
    // For 20 items shown from 500 the margin is 100, so 400 to 620 are kept; of 1000 items, 1 to
    // 399 and 621 to 1000 are released.
    const int64_t keepTo = keepFrom + 2 * margin + visible.count;
    std::vector<ItemSpan> out;
    if (keepFrom >= 2) out.push_back({1, keepFrom - 1});
    if (keepTo < count) out.push_back({keepTo + 1, count});
    return out;
}

int64_t PreviewBoxHeight(int64_t previewboxSize, int64_t sidebarHeight) {
    return Math::Between(previewboxSize, 0, sidebarHeight - 100);
}

int64_t WheelFirstIndex(int64_t firstIndex, int64_t notches, int64_t count, int64_t xCount, int64_t yCount) {
    const int64_t columns = Columns(xCount);
    // Nine items in 3 columns give ceil(10 / 3) = 4 rows; with 2 visible, the first index stops at
    // 3 * 2 = 6.
    const double rows = std::ceil(double(count + 1) / double(columns));
    const int64_t lastRow = Math::TruncSat(rows - double(yCount));
    return Math::Between(Math::SatAdd(columns * notches, firstIndex), 0, columns * lastRow);
}

bool SetControlRect(QWidget* control, const Coordinates::sRect& rect) {
    if (rect.w < 1 || rect.h < 1) {
        if (control->isHidden()) return false;
        control->hide();
        return true;
    }
    const bool shown = control->isHidden();
    if (shown) control->show();
    const QRect now = control->geometry();
    const bool moves = now.x() != rect.x || now.y() != rect.y;
    const bool sizes = now.width() != rect.w || now.height() != rect.h;
    if (moves) control->move(int(rect.x), int(rect.y));
    if (sizes) control->resize(int(rect.w), int(rect.h));
    return shown || moves || sizes;
}

} // namespace kavio::FolderWindowRules
