/*
 * Supplies the arithmetic functions as thin wrappers that give each one a single, unambiguous
 * signature for the builder. Where Integer and Double behave differently, a pair of wrappers is
 * registered under one script name. All but Rnd depend on their arguments alone.
 */
#include "runtime/script/BuiltinsParts.h"

#include "runtime/script/ScriptNumbers.h"

#include <algorithm>
#include <cmath>

namespace kavio::script {

namespace {

int64_t AbsInteger(int64_t v) { return WrapAbs(v); }
double AbsDouble(double v) { return std::fabs(v); }
// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
double Round(double v) { return std::round(v); }
double Floor(double v) { return std::floor(v); }
double Ceil(double v) { return std::ceil(v); }
// A negative number gives NaN and raises nothing here.
double Sqrt(double v) { return std::sqrt(v); }
double Sin(double v) { return std::sin(v); }
double Cos(double v) { return std::cos(v); }
double Tan(double v) { return std::tan(v); }
double Atan(double v) { return std::atan(v); }
double Atan2(double y, double x) { return std::atan2(y, x); }
double Exp(double v) { return std::exp(v); }
// Natural logarithm; 0 gives minus infinity and a negative number NaN.
double Log(double v) { return std::log(v); }
double Pow(double x, double y) { return std::pow(x, y); }
int64_t MinInteger(int64_t a, int64_t b) { return std::min(a, b); }
int64_t MaxInteger(int64_t a, int64_t b) { return std::max(a, b); }
// Unlike std::min, fmin returns the other argument when one is NaN, whichever side it is on.
double MinDouble(double a, double b) { return std::fmin(a, b); }
double MaxDouble(double a, double b) { return std::fmax(a, b); }
// The generator belongs to the run, so the shared table holds no random state.
double Rnd(BuiltinScope& scope) { return scope.Random(); }

ScriptColor RGB(int64_t r, int64_t g, int64_t b) {
    // Masking wraps and does not clamp: 256 becomes 0 and -1 becomes 255. RGB(255, 128, 0) gives
    // 0xFF8000.
    return ScriptColor{uint32_t(r & 255) << 16 | uint32_t(g & 255) << 8 | uint32_t(b & 255)};
}

} // namespace

void AddNumberBuiltins(BuiltinBuilder& b) {
    b.Function<&AbsInteger>(QStringLiteral("Abs"))
        .Function<&AbsDouble>(QStringLiteral("Abs"))
        .Function<&Round>(QStringLiteral("Round"))
        .Function<&Floor>(QStringLiteral("Floor"))
        .Function<&Ceil>(QStringLiteral("Ceil"))
        .Function<&Sqrt>(QStringLiteral("Sqrt"))
        .Function<&Sin>(QStringLiteral("Sin"))
        .Function<&Cos>(QStringLiteral("Cos"))
        .Function<&Tan>(QStringLiteral("Tan"))
        .Function<&Atan>(QStringLiteral("Atan"))
        .Function<&Atan2>(QStringLiteral("Atan2"))
        .Function<&Exp>(QStringLiteral("Exp"))
        .Function<&Log>(QStringLiteral("Log"))
        .Function<&Pow>(QStringLiteral("Pow"))
        .Function<&MinInteger>(QStringLiteral("Min"))
        .Function<&MinDouble>(QStringLiteral("Min"))
        .Function<&MaxInteger>(QStringLiteral("Max"))
        .Function<&MaxDouble>(QStringLiteral("Max"))
        .ScopedFunction<&Rnd>(QStringLiteral("Rnd"))
        .Function<&RGB>(QStringLiteral("RGB"));
}

} // namespace kavio::script
