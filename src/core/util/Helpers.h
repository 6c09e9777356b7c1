// Small stateless helpers used all over the program.
#pragma once

#include "runtime/Variant.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <vector>

namespace kavio {

// A Variant holding an array of Variants.
class VariantArray : public Object {
public:
    std::vector<Variant> items;
    QString FullTypeName() const override { return QStringLiteral("Variant()"); }
};

namespace ArrayUtil {
// Packs the values into a new array held by one Variant.
template <class... A>
Variant ToArray(const A&... values) {
    auto array = std::make_shared<VariantArray>();
    array->items.reserve(sizeof...(values));
    (array->items.emplace_back(values), ...);
    return Variant(array);
}
// True when the list holds the value, ignoring letter case.
bool Includes(const QStringList& list, const QString& value);
} // namespace ArrayUtil

namespace StringUtil {
// Equality of two texts ignoring letter case, whatever their encodings.
bool Equals(const QString& text, const QString& other);
// Unicode Normalization Form D (canonical decomposition).
QString GetNormalizedString(const QString& text);
} // namespace StringUtil

namespace Math {
constexpr int64_t INTMAX = 2147483647;
constexpr int64_t INTMIN = -2147483648LL;
// Max(Min(value, maximum), minimum): the minimum wins over a smaller maximum.
// Exact over the whole 64-bit range.
int64_t Between(int64_t value, int64_t minimum, int64_t maximum);
int64_t BetweenInt(int64_t value, int64_t minimum, int64_t maximum);
double BetweenDbl(double value, double minimum, double maximum);
// A double stored into an integer: truncated toward zero (2.7 gives 2, -1.5
// gives -1), saturating at the ends of the 64-bit range (infinities too);
// NaN gives 0. Never undefined, whatever the value.
int64_t TruncSat(double value);
// Sums and differences that stop at the ends of the 64-bit range instead of
// overflowing.
int64_t SatAdd(int64_t a, int64_t b);
int64_t SatSub(int64_t a, int64_t b);
} // namespace Math

namespace TypeExchanger {
QString TCast_ChangeBoolToStr(bool value);
bool TCast_ChangeStrToBool(const QString& text);
// Byte counts to short size texts in units of 1024 ("1.5KB").
QString TCast_MakeSizeStr(int64_t bytes, const QString& pattern);
QString TCast_MakeSizeStr(int64_t bytes);
// The same as the windows show it: a size of 1024 bytes or less is a whole
// count of bytes in the user's language ("275 bytes", "1 byte"); larger
// sizes as TCast_MakeSizeStr. Scripts keep TCast_MakeSizeStr, whose texts
// do not change with the language.
QString TCast_MakeSizeText(int64_t bytes, const QString& pattern);
} // namespace TypeExchanger

} // namespace kavio
