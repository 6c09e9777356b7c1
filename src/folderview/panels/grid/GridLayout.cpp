/*
 * Turns a control size and a minimum cell size into a grid by integer division. The constructor
 * fixes the area, the counts and the stretched cell size once, and CellAt only multiplies them
 * out.
 */
#include "folderview/panels/grid/GridLayout.h"

#include "core/util/Helpers.h"

#include <algorithm>

namespace kavio {

namespace {

int64_t AtLeastOne(int64_t value) { return std::max<int64_t>(value, 1); }

} // namespace

GridLayout::GridLayout(int64_t width, int64_t height, bool headline, int64_t minWidth, int64_t minHeight)
    : minWidth_(AtLeastOne(minWidth)), minHeight_(AtLeastOne(minHeight)) {
    const int64_t top = headline ? kHeadLineHeight + kMargin : kMargin;
    area_ = Coordinates::sRect{kMargin, top, width - 2 * kMargin, height - kMargin - top};
    // The raise to 1 also protects the divisions below. A width of 412 leaves 400; with a minimum
    // of 120 that makes 3 columns, each 400 / 3 = 133 wide.
    columns_ = AtLeastOne(area_.w / minWidth_);
    rows_ = AtLeastOne(area_.h / minHeight_);
    cellWidth_ = area_.w / columns_;
    cellHeight_ = area_.h / rows_;
}

Coordinates::sRect GridLayout::CellAt(int64_t k) const {
    // With 3 columns, k = 4 lands in column 1, row 1.
    return Coordinates::sRect{area_.x + (k % columns_) * cellWidth_, area_.y + (k / columns_) * cellHeight_,
                              cellWidth_, cellHeight_};
}

// A control narrower than its margins has a negative area width; the count then stays at 0.
int64_t GridLayout::XCount() const { return std::max<int64_t>(area_.w / minWidth_, 0); }

int64_t GridLayout::YCount() const { return std::max<int64_t>(area_.h / minHeight_, 0); }

Coordinates::sRange GridLayout::ViewRange(int64_t width, int64_t height, int64_t minWidth, int64_t minHeight,
                                          int64_t firstNum, int64_t count) {
    // Uses the full width: 365 / 120 gives 3 columns here, while the layout's 353 / 120 gives 2.
    const int64_t columns = AtLeastOne(width / AtLeastOne(minWidth));
    const int64_t rows = AtLeastOne(height / AtLeastOne(minHeight));
    return Coordinates::sRange{Math::Between(firstNum, 1, count), columns * rows};
}

} // namespace kavio
