// ZbCoreImage::PreviewCopy: a copy of a filter for rendering a picture that
// was scaled by `scale` so that the result looks like the filter's result on
// the picture at full size, scaled the same way: the copy's inputs that are
// lengths or places in the input's pixels (a blur's radius, a cell size, an
// absolute centre; Core Image filter inputs marked so in
// platform/imaging) are multiplied by `scale`. Relative points need nothing:
// they follow whatever input the copy is given. A chain's members are
// copied and scaled one by one.
//
// The setting dialogs preview from a scaled copy of the picture through it;
// the filter itself keeps the values the user chose.
//
// Any thread, one at a time per filter (it reads the filter). nullptr when
// the filter's class cannot be rebuilt from its archive (a class not in the
// archive registry): the caller then renders the filter at full size.
// Exceptions of the archive or of Core Image reach the caller.
#pragma once

#include "coreimage/filters/ZbCIFilter.h"

namespace kavio::ZbCoreImage {

ZbCIFilterRef PreviewCopy(const ZbCIFilter& filter, float scale);

} // namespace kavio::ZbCoreImage
