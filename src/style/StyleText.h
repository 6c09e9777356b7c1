// Readings of the texts in theme documents: numbers as the runtime reads
// them (the number at the start of the text, "&h" for hexadecimal) and the
// two colour forms ("&cRRGGBB" and "r,g,b").
#pragma once

#include "runtime/Variant.h"

#include <QtCore/QString>
#include <cstdint>

namespace kavio::StyleText {

// The number at the start of the text: leading blanks skipped, an optional
// sign, digits with an optional fraction and exponent, or "&h" followed by
// hexadecimal digits; 0 when the text does not start with a number.
double Val(const QString& text);

// Val truncated toward zero and kept inside the 64-bit range.
int64_t IntVal(const QString& text);

// True when the text starts with "&c" (letter case ignored).
bool IsColorText(const QString& text);

// "&c" + RR + GG + BB (characters after the eighth ignored) as an opaque
// colour; each pair is read as "&h" + pair, so it reads as far as its
// hexadecimal digits go. A text of fewer than eight characters raises
// OutOfBoundsException, as reading past its end does.
Color HashColor(const QString& text);

// Three decimal numbers separated by "," as an opaque colour; a missing
// field or one without a number gives 0, and components are kept in 0-255.
Color CommaColor(const QString& text);

} // namespace kavio::StyleText
