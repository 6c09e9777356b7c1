// Small text readings shared by the settings modules.
#pragma once

#include <QtCore/QString>
#include <cstdint>

namespace kavio::PrefsText {

// The leading number of a text as the runtime reads one ("2.9" -> 2.9,
// "12abc" -> 12, "-3" -> -3, "x" or "" -> 0), truncated toward zero and kept
// inside the 64-bit range.
int64_t LeadingInteger(const QString& text);

} // namespace kavio::PrefsText
