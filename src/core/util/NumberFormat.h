// The runtime's pattern formatting of numbers: "#" a digit shown only when
// significant, "0" a digit always shown, "." the decimal point, "," the
// thousands separator, a "+" before the digits the sign ("+" or "-", zero
// taking "+"). Other characters before or after the digits are kept
// as they are ("###,###.0KB"). The value is rounded to the pattern's decimals.
#pragma once

#include <QtCore/QString>

namespace kavio {

QString FormatNumber(double value, const QString& pattern);

} // namespace kavio
