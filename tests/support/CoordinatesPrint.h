// Readable rectangles in failure messages: "(x, y, w, h)".
#pragma once

#include "core/geometry/Coordinates.h"

#include <ostream>

namespace kavio::Coordinates {
inline void PrintTo(const sRect& r, std::ostream* os) {
    *os << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}
} // namespace kavio::Coordinates
