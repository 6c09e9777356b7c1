// The arithmetic of the script language's numbers, free of undefined
// behaviour:
//   - Integers are 64 bits and wrap (9223372036854775807 + 1 gives
//     -9223372036854775808), also for "-", "*", "\" and Mod at the edges;
//   - "\" and Mod truncate toward zero (Mod takes the dividend's sign);
//     division by zero throws DivisionByZeroException;
//   - a Double becomes an Integer by truncation toward zero; NaN gives 0 and
//     values beyond the Integer range give its nearest end.
//
// Pure functions: any thread.
#pragma once

#include "runtime/script/RunErrors.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace kavio::script {

inline int64_t WrapAdd(int64_t a, int64_t b) {
    return int64_t(uint64_t(a) + uint64_t(b));
}

inline int64_t WrapSubtract(int64_t a, int64_t b) {
    return int64_t(uint64_t(a) - uint64_t(b));
}

inline int64_t WrapMultiply(int64_t a, int64_t b) {
    return int64_t(uint64_t(a) * uint64_t(b));
}

inline int64_t WrapNegate(int64_t a) {
    return int64_t(uint64_t(0) - uint64_t(a));
}

inline int64_t IntegerDivide(int64_t a, int64_t b) {
    if (b == 0) throw DivisionByZeroException(QStringLiteral("Integer division by zero"));
    if (b == -1) return WrapNegate(a);
    return a / b;
}

inline int64_t IntegerModulo(int64_t a, int64_t b) {
    if (b == 0) throw DivisionByZeroException(QStringLiteral("Mod by zero"));
    if (b == -1) return 0;
    return a % b;
}

inline int64_t WrapAbs(int64_t a) {
    return a < 0 ? WrapNegate(a) : a;
}

inline int64_t ToInteger(double d) {
    constexpr double kTop = 9223372036854775808.0; // 2^63, the first Double past the range
    if (std::isnan(d)) return 0;
    if (d >= kTop) return std::numeric_limits<int64_t>::max();
    if (d < -kTop) return std::numeric_limits<int64_t>::min();
    return int64_t(d);
}

} // namespace kavio::script
