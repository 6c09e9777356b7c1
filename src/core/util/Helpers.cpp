/*
 * Groups stateless conversions: text comparison without regard to case, clamping and saturating
 * 64-bit arithmetic, and texts for booleans and byte counts. The arithmetic settles out-of-range
 * cases before or instead of an operation that C++ leaves undefined. The size functions form a
 * chain: TCast_MakeSizeText words small counts itself and hands the rest to TCast_MakeSizeStr,
 * whose short overload only supplies a pattern.
 */
#include "core/util/Helpers.h"

#include "core/errors/ErrMng.h"
#include "core/util/NumberFormat.h"
#include "messages/MC.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kavio {

bool ArrayUtil::Includes(const QStringList& list, const QString& value) {
    for (const QString& item : list) {
        if (item.compare(value, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

bool StringUtil::Equals(const QString& text, const QString& other) {
    return text.compare(other, Qt::CaseInsensitive) == 0;
}

QString StringUtil::GetNormalizedString(const QString& text) {
    // Form D splits composed letters, so the result can be longer: "é" as one code point becomes
    // "e" plus a combining accent.
    return text.normalized(QString::NormalizationForm_D);
}

int64_t Math::Between(int64_t value, int64_t minimum, int64_t maximum) {
    // The order decides crossed limits: Between(5, 10, 3) goes to 3, then to 10. std::clamp would
    // be undefined there.
    return std::max(std::min(value, maximum), minimum);
}

int64_t Math::BetweenInt(int64_t value, int64_t minimum, int64_t maximum) {
    return Between(value, minimum, maximum);
}

double Math::BetweenDbl(double value, double minimum, double maximum) {
    // A NaN value passes through, since both comparisons with it are false.
    return std::max(std::min(value, maximum), minimum);
}

int64_t Math::TruncSat(double value) {
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    // 2^63 is the first double beyond the range; -2^63 is still inside it.
    if (value >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return int64_t(value);
}

int64_t Math::SatAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // A sum overflows only when both operands have the same sign, so the sign of b tells which end
    // was passed.
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int64_t Math::SatSub(int64_t a, int64_t b) {
    int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    // Subtracting a negative b can only overflow upwards: 0 minus the smallest int64_t gives the
    // largest.
    return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

QString TypeExchanger::TCast_ChangeBoolToStr(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool TypeExchanger::TCast_ChangeStrToBool(const QString& text) {
    // Any other text, "1" and the empty one included, is false.
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString TypeExchanger::TCast_MakeSizeStr(int64_t bytes, const QString& pattern) {
    try {
        // Each unit includes its upper limit: with "####.0", 1024 is "1024.0Byte", 1536 is "1.5KB"
        // and 1048576 is still "1024.0KB". Negative counts also stay in this branch.
        if (bytes <= 1024) {
            if (bytes == 0) return QStringLiteral("-");
            return FormatNumber(double(bytes), pattern) + QStringLiteral("Byte");
        }
        const double kb = double(bytes) / 1024.0;
        if (kb <= 1024.0) return FormatNumber(kb, pattern) + QStringLiteral("KB");
        const double mb = kb / 1024.0;
        if (mb <= 1024.0) return FormatNumber(mb, pattern) + QStringLiteral("MB");
        return FormatNumber(mb / 1024.0, pattern) + QStringLiteral("GB");
    } catch (const std::exception&) {
        ErrMng::LogError(QStringLiteral("TCast"), QStringLiteral("MakeSizeStr"));
        return QString();
    }
}

QString TypeExchanger::TCast_MakeSizeText(int64_t bytes, const QString& pattern) {
    // Zero and negative counts are passed on, so 0 shows as "-" here too.
    if (bytes > 0 && bytes <= 1024) return MC::FillCount(MC::NBytes(), MC::NBytes_One(), bytes);
    return TCast_MakeSizeStr(bytes, pattern);
}

QString TypeExchanger::TCast_MakeSizeStr(int64_t bytes) {
    return TCast_MakeSizeStr(bytes, QStringLiteral("####.0"));
}

} // namespace kavio
