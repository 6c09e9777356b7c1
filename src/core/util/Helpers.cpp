#include "core/util/Helpers.h"

#include "core/errors/ErrMng.h"
#include "core/util/NumberFormat.h"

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
    return text.normalized(QString::NormalizationForm_D);
}

int64_t Math::Between(int64_t value, int64_t minimum, int64_t maximum) {
    return int64_t(BetweenDbl(double(value), double(minimum), double(maximum)));
}

int64_t Math::BetweenInt(int64_t value, int64_t minimum, int64_t maximum) {
    return Between(value, minimum, maximum);
}

double Math::BetweenDbl(double value, double minimum, double maximum) {
    return std::max(std::min(value, maximum), minimum);
}

QString TypeExchanger::TCast_ChangeBoolToStr(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool TypeExchanger::TCast_ChangeStrToBool(const QString& text) {
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString TypeExchanger::TCast_MakeSizeStr(int64_t bytes, const QString& pattern) {
    try {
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

QString TypeExchanger::TCast_MakeSizeStr(int64_t bytes) {
    return TCast_MakeSizeStr(bytes, QStringLiteral("####.0"));
}

} // namespace kavio
