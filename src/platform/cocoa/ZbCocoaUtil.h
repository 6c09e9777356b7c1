// ZbCocoaUtil: the exception raised where a foreign object cannot be made
// (a filter name nobody registered, an image without pixels), and the
// conversion of a colour to the runtime's Color.
#pragma once

#include "runtime/RuntimeException.h"
#include "runtime/Variant.h"

namespace kavio {

namespace CocoaLibMod {
class NSColor;
}

namespace ZbCocoaUtil {

KAVIO_DECLARE_EXCEPTION(CocoaException, RuntimeException, "ZbCocoaUtil.CocoaException")

// The runtime colour of a colour: each of red, green and blue is 255 × the
// component truncated toward zero (0.5 gives 127); the result is opaque,
// whatever the colour's own alpha.
Color NSColorToColor(const CocoaLibMod::NSColor& color);

} // namespace ZbCocoaUtil
} // namespace kavio
