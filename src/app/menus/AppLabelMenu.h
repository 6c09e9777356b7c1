// AppLabelMenu: the label submenu's items 1 to 7 get the names of the
// program's labels and a dot of each label's colour (MacSysInfoMng), in
// index order. Called once at start-up (the application's InitLabelMenu).
//
// The dot: a 16 × 16 picture filled with the label's colour, shown only
// inside the circle that fills it; the corners are transparent.
//
// Main thread only (icons). Raises NilObjectException when the application's
// menu bar lacks an item, stopping at that index (the items after keep their
// placeholders); errors of making the picture pass on too.
#pragma once

#include "runtime/Picture.h"
#include "runtime/Variant.h"

namespace kavio::AppLabelMenu {

void InitLabelMenu();
// The dot of one colour.
Picture LabelDot(const Color& color);

} // namespace kavio::AppLabelMenu
