/*
 * Sorts QVariant values into Core Foundation kinds and turns them into plain values, runtime
 * Variants and Dictionaries, or readable text. KindOf decides how a value is treated, and the
 * single-value readers answer with an empty or zero result for a value of another kind. Convert
 * and EntryValue call each other to walk nested dictionaries, while DescribeAt and its two
 * container helpers do the same for text. Both walks count their depth against kMaxNesting, so
 * deep nesting ends instead of exhausting the stack.
 */
#include "platform/corefoundation/CFType.h"

#include "core/util/Helpers.h"

#include <QtCore/QLocale>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>
#include <QtCore/QUrl>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace kavio::OSLib::CFType {

namespace {

// Other covers an invalid QVariant as well as valid types without a kind here, such as byte arrays
// and URLs; code that treats them differently has to test isValid itself.
enum class Kind { Other, String, Number, Boolean, Date, Array, Dictionary };

// Bool has its own kind and is not a number, so number readers do not accept true as 1.
// CFDictionaryValue is compared by meta type after the switch because its id is assigned at run
// time and cannot be a case label.
Kind KindOf(const QVariant& value) {
    if (!value.isValid()) return Kind::Other;
    switch (value.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QChar: return Kind::String;
    case QMetaType::Bool: return Kind::Boolean;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double: return Kind::Number;
    case QMetaType::QDateTime: return Kind::Date;
    case QMetaType::QVariantList:
    case QMetaType::QStringList: return Kind::Array;
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: return Kind::Dictionary;
    default: break;
    }
    if (value.metaType() == QMetaType::fromType<CFDictionaryValue>()) return Kind::Dictionary;
    return Kind::Other;
}

bool IsReal(const QVariant& value) {
    const int id = value.metaType().id();
    return id == QMetaType::Double || id == QMetaType::Float;
}

int64_t WholeNumber(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong u = value.toULongLong();
        // Values above the signed range are held at its maximum: 2^64 - 1 becomes 2^63 - 1, where
        // a plain cast would turn it into -1.
        return u > qulonglong(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                    : int64_t(u);
    }
    case QMetaType::Float:
    case QMetaType::Double: return Math::TruncSat(value.toDouble());
    default: return value.toLongLong();
    }
}

Variant NumberValue(const QVariant& value) {
    if (IsReal(value)) return Variant(value.toDouble());
    return Variant(WholeNumber(value));
}

QDateTime LocalDate(const QVariant& value) {
    // The instant stays the same; only its presentation changes to the local time zone.
    return value.toDateTime().toLocalTime();
}

// Brings the three dictionary forms to one list of pairs. A CFDictionaryValue keeps its own order
// and may have keys that are not strings; a QVariantMap is already sorted by key.
QList<std::pair<QVariant, QVariant>> EntriesOf(const QVariant& value) {
    QList<std::pair<QVariant, QVariant>> entries;
    if (value.metaType() == QMetaType::fromType<CFDictionaryValue>()) return value.value<CFDictionaryValue>().entries;
    if (value.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) entries.append({QVariant(it.key()), it.value()});
        return entries;
    }
    // A hash has no order of its own: list it by key, so results are stable.
    const QVariantHash hash = value.toHash();
    QStringList keys = hash.keys();
    std::sort(keys.begin(), keys.end());
    for (const QString& k : keys) entries.append({QVariant(k), hash.value(k)});
    return entries;
}

DictionaryRef Convert(const QList<std::pair<QVariant, QVariant>>& entries, bool nested, bool strict, int depth);

// The converted value of one dictionary entry; std::nullopt when strict
// conversion must give up.
std::optional<Variant> EntryValue(const QVariant& value, bool nested, bool strict, int depth) {
    switch (KindOf(value)) {
    case Kind::String: return Variant(value.toString());
    case Kind::Number: return NumberValue(value);
    case Kind::Boolean: return Variant(value.toBool());
    case Kind::Date: return Variant(LocalDate(value));
    case Kind::Dictionary:
        // Without nesting the entry stays, with this fixed text standing for the inner dictionary.
        if (!nested) return Variant(QStringLiteral("(Dictionary)"));
        // The nil Variant makes Convert drop the entry, in strict mode too. The top dictionary has
        // depth 0, and each inner one is converted with one more.
        if (depth >= kMaxNesting) return Variant(); // too deep: left out
        return Variant(Convert(EntriesOf(value), nested, strict, depth + 1));
    case Kind::Array:
    case Kind::Other:
        if (strict) return std::nullopt;
        // An invalid value also comes here when not strict, so its entry is kept with the text
        // "(null)".
        return Variant(Description(value));
    }
    return Variant();
}

// Builds the dictionary entry by entry. An unusable key or value ends a strict conversion with
// null; otherwise such a key is skipped and such a value becomes its description. An exception
// raised on the way also gives null, so callers need to test only the result.
DictionaryRef Convert(const QList<std::pair<QVariant, QVariant>>& entries, bool nested, bool strict, int depth) {
    try {
        DictionaryRef result = Dictionary::Create();
        for (const auto& [k, v] : entries) {
            Variant key;
            switch (KindOf(k)) {
            case Kind::String: key = Variant(k.toString()); break;
            // Number keys go through WholeNumber, so a real key is stored as an integer.
            case Kind::Number: key = Variant(WholeNumber(k)); break;
            default:
                if (strict) return nullptr;
                continue;
            }
            const std::optional<Variant> converted = EntryValue(v, nested, strict, depth);
            if (!converted) return nullptr;
            // A nested dictionary whose own conversion gave nothing leaves
            // only its own entry out.
            if (converted->IsNil()) continue;
            if (converted->IsObject() && !converted->ObjectValue()) continue;
            result->SetValue(key, *converted);
        }
        return result;
    } catch (...) {
        return nullptr;
    }
}

// Decides whether a text can stand without quotes. The empty text cannot, as it would vanish from
// the description; Quoted writes it as a pair of quotes.
bool IsPlainWord(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
                        u == '.' || u == '/' || u == '$' || u == ':' || u == '-';
        if (!ok) return false;
    }
    return true;
}

QString Quoted(const QString& text) {
    if (IsPlainWord(text)) return text;
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) out += QLatin1Char('\\');
        // A line break is written as backslash and n, which keeps the text on one line; Indented
        // splits at real line breaks and would insert spaces into the text. The text a"b comes out
        // as "a\"b".
        if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\\n");
            continue;
        }
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

// Each enclosing container indents the finished text of its items again, so a line two levels deep
// starts with eight spaces.
QString Indented(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) line.prepend(QStringLiteral("    "));
    return lines.join(QLatin1Char('\n'));
}

QString DescribeAt(const QVariant& value, int depth);

QString DescribeList(const QVariantList& items, int depth) {
    if (depth >= kMaxNesting) return QStringLiteral("(...)");
    QStringList parts;
    for (const QVariant& item : items) parts << Indented(DescribeAt(item, depth + 1));
    return QStringLiteral("(\n") + parts.join(QStringLiteral(",\n")) + (parts.isEmpty() ? QString() : QStringLiteral("\n")) +
           QStringLiteral(")");
}

QString DescribeDictionary(const QVariant& value, int depth) {
    if (depth >= kMaxNesting) return QStringLiteral("{...}");
    QString out = QStringLiteral("{\n");
    // Every entry ends in a semicolon and a line break, so a key a with value 1 gives the line a =
    // 1; between the braces.
    for (const auto& [k, v] : EntriesOf(value))
        out += Indented(DescribeAt(k, depth + 1) + QStringLiteral(" = ") + DescribeAt(v, depth + 1) +
                        QLatin1Char(';')) +
               QLatin1Char('\n');
    return out + QLatin1Char('}');
}

QString DescribeAt(const QVariant& value, int depth) {
    switch (KindOf(value)) {
    case Kind::String: return Quoted(value.toString());
    case Kind::Number:
        // Writes the fewest digits that still read back as the same double, so 0.1 stays 0.1.
        if (IsReal(value)) return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        return QString::number(WholeNumber(value));
    case Kind::Boolean: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::Date:
        // Converted to UTC first, which makes the fixed +0000 suffix true and the text independent
        // of the local time zone.
        return value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
    case Kind::Array: return DescribeList(value.toList(), depth);
    case Kind::Dictionary: return DescribeDictionary(value, depth);
    case Kind::Other: break;
    }
    if (!value.isValid()) return QStringLiteral("(null)");
    if (value.metaType().id() == QMetaType::QByteArray) {
        const QByteArray hex = value.toByteArray().toHex();
        QString out = QStringLiteral("<");
        // Eight hex digits are four bytes: the bytes 01 02 03 04 05 give <01020304 05>, and an
        // empty array gives <>.
        for (qsizetype i = 0; i < hex.size(); i += 8) {
            if (i) out += QLatin1Char(' ');
            out += QString::fromLatin1(hex.mid(i, 8));
        }
        return out + QLatin1Char('>');
    }
    if (value.metaType().id() == QMetaType::QUrl) return value.toUrl().toString(QUrl::FullyEncoded);
    if (value.canConvert<QString>()) return value.toString();
    return QStringLiteral("<%1>").arg(QString::fromLatin1(value.metaType().name()));
}

} // namespace

// An empty string means that the value has no kind here, which includes an invalid QVariant.
QString GetType(const QVariant& value) {
    switch (KindOf(value)) {
    case Kind::String: return QStringLiteral("CFString");
    case Kind::Number: return QStringLiteral("CFNumber");
    case Kind::Boolean: return QStringLiteral("CFBoolean");
    case Kind::Date: return QStringLiteral("CFDate");
    case Kind::Array: return QStringLiteral("CFArray");
    case Kind::Dictionary: return QStringLiteral("CFDictionary");
    case Kind::Other: break;
    }
    return {};
}

QString CFStringPtrToString(const QVariant& value) {
    return KindOf(value) == Kind::String ? value.toString() : QString();
}

int64_t CFNumberPtrToInteger(const QVariant& value) {
    // A result of 0 can mean the number 0 or a value that is no number, booleans included; GetType
    // tells them apart.
    return KindOf(value) == Kind::Number ? WholeNumber(value) : 0;
}

bool CFBooleanPtrToBoolean(const QVariant& value) {
    return KindOf(value) == Kind::Boolean && value.toBool();
}

// Takes seconds from the start of 2001 in UTC, rounded to whole milliseconds: 1.5 becomes 1500 ms,
// half a second past 00:00:01 UTC, then shown in local time.
QDateTime CFDatePtrToDate(double absoluteTime) {
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    const double ms = std::round(absoluteTime * 1000.0);
    // NaN passes the size comparison, so isfinite is needed as well. The bound of 1e17 keeps the
    // cast to qint64 in range; beyond it the result is an invalid QDateTime.
    if (!std::isfinite(ms) || std::fabs(ms) > 1e17) return {};
    return reference.addMSecs(qint64(ms)).toLocalTime();
}

Variant CFTypeToVariant(const QVariant& value) {
    switch (KindOf(value)) {
    case Kind::String: return Variant(value.toString());
    case Kind::Number: return NumberValue(value);
    case Kind::Boolean: return Variant(value.toBool());
    case Kind::Date: return Variant(LocalDate(value));
    // Inner content is not converted here; CFDictionaryRefToDictionary does that.
    case Kind::Dictionary: return Variant(QStringLiteral("(Dictionary)"));
    case Kind::Array:
    case Kind::Other: break;
    }
    // An invalid value gives a nil Variant, not the "(null)" text that Description would produce.
    if (!value.isValid()) return Variant();
    return Variant(Description(value));
}

DictionaryRef CFDictionaryRefToDictionary(const QVariant& value, bool nested, bool strict) {
    // Null stands for a value that is no dictionary as well as for a failed conversion; an empty
    // dictionary gives an empty result instead.
    if (KindOf(value) != Kind::Dictionary) return nullptr;
    return Convert(EntriesOf(value), nested, strict, 0);
}

DictionaryRef CreateDictionary(const QList<std::pair<QVariant, QVariant>>& entries, bool nested, bool strict) {
    return Convert(entries, nested, strict, 0);
}

QString Description(const QVariant& value) {
    return DescribeAt(value, 0);
}

} // namespace kavio::OSLib::CFType
