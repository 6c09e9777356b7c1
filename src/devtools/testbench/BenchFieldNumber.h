// The number a bench reads from a text field, as the runtime's Val reads
// text: blanks skipped, the number at the start ("2.9" 2.9, "" 0, "abc" 0),
// then truncated toward zero to a 64-bit integer. A number beyond that range
// gives the nearest end of it. Pure; any thread.
#pragma once

#include "runtime/script/ScriptText.h"

#include <QtCore/QString>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kavio::testbench {

inline int64_t BenchFieldInteger(const QString& text) {
    const double value = std::trunc(script::TextValue(text.toUtf8()));
    if (std::isnan(value)) return 0;
    // 2^63: the first value past the largest 64-bit integer.
    constexpr double kPast = 9.2233720368547758e18;
    if (value >= kPast) return std::numeric_limits<int64_t>::max();
    if (value <= -kPast) return std::numeric_limits<int64_t>::min();
    return int64_t(value);
}

} // namespace kavio::testbench
