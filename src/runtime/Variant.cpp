/*
 * Implements the conversions, equality and hashing of Variant, and the Dictionary built on them.
 * Each conversion switches on the index of the alternative held in v_, so those case numbers
 * follow the order in which the std::variant lists its types. Dictionary keeps its entries in a
 * vector and finds them through a multimap from KeyHash to vector position, with Equals deciding
 * among candidates. Keys that are equal must therefore hash alike, and the stored positions must
 * be renewed whenever entries shift.
 */
#include "runtime/Variant.h"

#include "runtime/RuntimeException.h"

#include <QtCore/QHash>

#include <cmath>
#include <functional>

namespace kavio {

Variant::Variant(ObjectRef v) {
    // A null reference leaves the value Nil, so a Variant made from one has no object type.
    if (v) v_ = std::move(v);
}

int Variant::VarType() const {
    switch (v_.index()) {
    case 0: return TypeNil;
    case 1: return TypeInteger;
    case 2: return TypeDouble;
    case 3: return TypeString;
    case 4: return TypeBoolean;
    case 5: return TypeColor;
    case 6: return TypeDate;
    case 7: return TypeObject;
    // Raw bytes report the same type as text; code that needs std::get must ask HoldsRawBytes
    // first.
    case 8: return TypeString;
    }
    return TypeNil;
}

Variant Variant::FromBytes(const QByteArray& bytes) {
    Variant v;
    QString text = QString::fromUtf8(bytes);
    // Held as text only when the text gives exactly these bytes back.
    if (text.toUtf8() == bytes) v.v_ = std::move(text);
    else v.v_ = bytes;
    return v;
}

QByteArray Variant::ToBytes() const {
    if (v_.index() == 8) return std::get<QByteArray>(v_);
    return StringValue().toUtf8();
}

bool Variant::HoldsRawBytes() const { return v_.index() == 8; }

namespace {

// Leading number of a text, as the runtime's Val reads it: "12abc" is 12,
// "abc" is 0, "&h1F" is 31.
double ParseLeadingNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1String("&h"), Qt::CaseInsensitive)) {
        bool ok = false;
        const qulonglong v = t.mid(2).toULongLong(&ok, 16);
        return ok ? double(v) : 0.0;
    }
    int end = 0;
    const int n = int(t.size());
    if (end < n && (t[end] == '+' || t[end] == '-')) ++end;
    while (end < n && t[end].isDigit()) ++end;
    if (end < n && t[end] == '.') {
        ++end;
        while (end < n && t[end].isDigit()) ++end;
    }
    // The exponent is taken only when a digit follows it: "2e3x" reads as 2000, while "2em" stops
    // before the e and reads as 2.
    if (end < n && (t[end] == 'e' || t[end] == 'E')) {
        int e = end + 1;
        if (e < n && (t[e] == '+' || t[e] == '-')) ++e;
        if (e < n && t[e].isDigit()) {
            while (e < n && t[e].isDigit()) ++e;
            end = e;
        }
    }
    bool ok = false;
    const double v = t.left(end).toDouble(&ok);
    return ok ? v : 0.0;
}

QString DoubleToString(double d) {
    if (std::isnan(d)) return QStringLiteral("NaN");
    if (std::isinf(d)) return d > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Whole numbers below 1e15 print as integers, so 3.0 gives "3" and 1e14 gives all its digits
    // instead of an exponent. The bound also keeps the cast within int64_t.
    if (d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(int64_t(d));
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0.3".
    return QString::number(d, 'g', 15);
}

} // namespace

int64_t Variant::IntegerValue() const {
    // StringValue returns a QString, so the temporary holds text and the second call takes case 3
    // instead of recursing again.
    if (HoldsRawBytes()) return Variant(StringValue()).IntegerValue();
    switch (v_.index()) {
    case 1: return std::get<int64_t>(v_);
    case 2: {
        const double d = std::get<double>(v_);
        // Casting NaN or an out-of-range double to an integer is undefined in C++, so these cases
        // are settled before the cast. The limit is 2^63, the first double above INT64_MAX.
        if (std::isnan(d)) return 0;
        if (d >= 9.2233720368547758e18) return INT64_MAX;
        if (d <= -9.2233720368547758e18) return INT64_MIN;
        return int64_t(d);
    }
    case 3: {
        const QString t = std::get<QString>(v_).trimmed();
        bool ok = false;
        // A plain integer is parsed directly, since a double would lose digits above 2^53:
        // "9007199254740993" stays exact. Other texts take the number prefix and drop the
        // fraction, so "12.7 cm" gives 12.
        const qlonglong v = t.toLongLong(&ok);
        if (ok) return v;
        return Variant(ParseLeadingNumber(t)).IntegerValue();
    }
    case 4: return std::get<bool>(v_) ? 1 : 0;
    case 5: {
        const Color c = std::get<Color>(v_);
        // Packs alpha, red, green and blue from the high byte down; opaque red is 0xFFFF0000.
        // ColorValue unpacks an Integer in the same order.
        return (int64_t(c.a) << 24) | (int64_t(c.r) << 16) | (int64_t(c.g) << 8) | c.b;
    }
    case 6: return std::get<QDateTime>(v_).toSecsSinceEpoch();
    case 7: throw TypeMismatchException(QStringLiteral("Object used as Integer"));
    }
    return 0;
}

double Variant::DoubleValue() const {
    if (HoldsRawBytes()) return Variant(StringValue()).DoubleValue();
    switch (v_.index()) {
    case 1: return double(std::get<int64_t>(v_));
    case 2: return std::get<double>(v_);
    case 3: return ParseLeadingNumber(std::get<QString>(v_));
    case 4: return std::get<bool>(v_) ? 1.0 : 0.0;
    case 5: return double(IntegerValue());
    case 6: return double(std::get<QDateTime>(v_).toMSecsSinceEpoch()) / 1000.0;
    case 7: throw TypeMismatchException(QStringLiteral("Object used as Double"));
    }
    return 0.0;
}

bool Variant::BooleanValue() const {
    if (HoldsRawBytes()) return Variant(StringValue()).BooleanValue();
    switch (v_.index()) {
    case 1: return std::get<int64_t>(v_) != 0;
    case 2: return std::get<double>(v_) != 0.0;
    // Only the word "true", in any case, counts as true; "1" and "yes" give false.
    case 3: return std::get<QString>(v_).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    case 4: return std::get<bool>(v_);
    case 7: return std::get<ObjectRef>(v_) != nullptr;
    }
    return false;
}

QString Variant::StringValue() const {
    switch (v_.index()) {
    case 1: return QString::number(std::get<int64_t>(v_));
    case 2: return DoubleToString(std::get<double>(v_));
    case 3: return std::get<QString>(v_);
    case 4: return std::get<bool>(v_) ? QStringLiteral("True") : QStringLiteral("False");
    case 5: {
        const Color c = std::get<Color>(v_);
        // Text order is red, green, blue, alpha, unlike the packed integer: opaque red is
        // "&cFF0000FF". toUpper also changes the prefix, which is then put back to lower case.
        return QStringLiteral("&c%1%2%3%4")
            .arg(c.r, 2, 16, QLatin1Char('0'))
            .arg(c.g, 2, 16, QLatin1Char('0'))
            .arg(c.b, 2, 16, QLatin1Char('0'))
            .arg(c.a, 2, 16, QLatin1Char('0'))
            .toUpper().replace(QLatin1String("&C"), QLatin1String("&c"));
    }
    case 6: return std::get<QDateTime>(v_).toString(Qt::ISODate).replace('T', ' ');
    case 7: throw TypeMismatchException(QStringLiteral("Object used as String"));
    case 8: return QString::fromUtf8(std::get<QByteArray>(v_));
    }
    return QString();
}

Color Variant::ColorValue() const {
    switch (v_.index()) {
    case 5: return std::get<Color>(v_);
    case 1: {
        const int64_t v = std::get<int64_t>(v_);
        return Color{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)};
    }
    case 7: throw TypeMismatchException(QStringLiteral("Object used as Color"));
    }
    return Color{};
}

QDateTime Variant::DateValue() const {
    if (HoldsRawBytes()) return Variant(StringValue()).DateValue();
    switch (v_.index()) {
    case 6: return std::get<QDateTime>(v_);
    case 1: return QDateTime::fromSecsSinceEpoch(std::get<int64_t>(v_));
    // Scaling before the cast keeps milliseconds: 1.5 becomes 1500 ms after the epoch, matching
    // what DoubleValue gives for a date.
    case 2: return QDateTime::fromMSecsSinceEpoch(int64_t(std::get<double>(v_) * 1000.0));
    case 3: return QDateTime::fromString(std::get<QString>(v_), Qt::ISODate);
    }
    return QDateTime();
}

ObjectRef Variant::ObjectValue() const {
    if (v_.index() == 7) return std::get<ObjectRef>(v_);
    if (v_.index() == 0) return nullptr;
    throw TypeMismatchException(QStringLiteral("Value used as Object"));
}

DictionaryRef Variant::DictionaryValue() const {
    // Any value that is not an object gives null here, where ObjectValue throws for everything but
    // Nil.
    if (v_.index() != 7) return nullptr;
    return std::dynamic_pointer_cast<Dictionary>(std::get<ObjectRef>(v_));
}

bool Variant::Equals(const Variant& o) const {
    const int a = VarType(), b = o.VarType();
    if (a == TypeNil || b == TypeNil) {
        if (a == TypeNil && b == TypeNil) return true;
        // Nil equals a nil object only.
        return false;
    }
    const bool an = a == TypeInteger || a == TypeDouble, bn = b == TypeInteger || b == TypeDouble;
    if (an && bn) {
        // Two integers are compared as integers, because neighbours above 2^53 can become the same
        // double. Mixed pairs go through double, so 3 equals 3.0.
        if (a == TypeInteger && b == TypeInteger) return std::get<int64_t>(v_) == std::get<int64_t>(o.v_);
        return DoubleValue() == o.DoubleValue();
    }
    if (a != b) return false;
    switch (a) {
    case TypeString:
        // Text is compared by its UTF-8 bytes here, so a raw string never equals a text, whose
        // bytes are valid UTF-8.
        if (HoldsRawBytes() || o.HoldsRawBytes()) return ToBytes() == o.ToBytes();
        return std::get<QString>(v_).compare(std::get<QString>(o.v_), Qt::CaseInsensitive) == 0;
    case TypeBoolean: return std::get<bool>(v_) == std::get<bool>(o.v_);
    case TypeColor: return std::get<Color>(v_) == std::get<Color>(o.v_);
    case TypeDate: return std::get<QDateTime>(v_) == std::get<QDateTime>(o.v_);
    case TypeObject: return std::get<ObjectRef>(v_) == std::get<ObjectRef>(o.v_);
    }
    return false;
}

namespace {
size_t HashNumber(double d) {
    if (d == 0.0) d = 0.0; // -0.0 equals 0.0
    // The hash covers the bits of a double, and KeyHash converts integers to double first, so that
    // 3 and 3.0 land on the same hash as Equals requires. Large integers that round to one double
    // share a hash too, and Equals tells them apart.
    return qHashBits(&d, sizeof d, QHashSeed::globalSeed());
}
} // namespace

size_t Variant::KeyHash() const {
    switch (VarType()) {
    case TypeNil: return 0;
    case TypeInteger: return HashNumber(double(std::get<int64_t>(v_)));
    case TypeDouble: return HashNumber(std::get<double>(v_));
    case TypeString:
        if (HoldsRawBytes()) return qHash(std::get<QByteArray>(v_), QHashSeed::globalSeed());
        // Folding the case gives "Class:" and "class:" one hash, in step with the case-insensitive
        // compare in Equals.
        return qHash(std::get<QString>(v_).toCaseFolded(), QHashSeed::globalSeed());
    case TypeBoolean: return std::get<bool>(v_) ? 0x9e3779b9u : 0x7f4a7c15u;
    case TypeColor: {
        const Color c = std::get<Color>(v_);
        return (size_t(c.r) << 24) ^ (size_t(c.g) << 16) ^ (size_t(c.b) << 8) ^ c.a ^ 0x51u;
    }
    // Hashes the instant, so equal moments written in different time zones hash alike.
    case TypeDate: return std::hash<int64_t>{}(std::get<QDateTime>(v_).toMSecsSinceEpoch());
    case TypeObject: return std::hash<const void*>{}(std::get<ObjectRef>(v_).get());
    }
    return 0;
}

// --- Dictionary ---

std::optional<size_t> Dictionary::Find(const Variant& key) const {
    // NaN equals nothing, itself included: never found, and not worth walking
    // every other NaN key that shares its hash.
    if (key.VarType() == Variant::TypeDouble && std::isnan(key.DoubleValue())) return std::nullopt;
    // Different keys may share a hash, so each candidate is confirmed with Equals before its
    // position is returned.
    auto [it, end] = index_.equal_range(key.KeyHash());
    for (; it != end; ++it) {
        if (entries_[it->second].key.Equals(key)) return it->second;
    }
    return std::nullopt;
}

void Dictionary::Reindex() {
    index_.clear();
    index_.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].key.KeyHash(), i);
}

bool Dictionary::HasKey(const Variant& key) const { return Find(key).has_value(); }

Variant Dictionary::Value(const Variant& key) const {
    const auto i = Find(key);
    if (!i) throw KeyNotFoundException(QStringLiteral("Key not found"));
    return entries_[*i].value;
}

Variant Dictionary::Lookup(const Variant& key, const Variant& defaultValue) const {
    const auto i = Find(key);
    return i ? entries_[*i].value : defaultValue;
}

void Dictionary::SetValue(const Variant& key, const Variant& value) {
    // An existing entry keeps its place and its first spelling: setting "class:" after "Class:"
    // changes the value only.
    if (const auto i = Find(key)) {
        entries_[*i].value = value;
        return;
    }
    entries_.push_back(Entry{key, value});
    index_.emplace(key.KeyHash(), entries_.size() - 1);
}

void Dictionary::Remove(const Variant& key) {
    const auto i = Find(key);
    if (!i) throw KeyNotFoundException(QStringLiteral("Key not found"));
    entries_.erase(entries_.begin() + long(*i));
    // Erasing moves each later entry down by one, so their positions in index_ are out of date.
    // The rebuild makes a removal cost time proportional to the number of entries.
    Reindex();
}

void Dictionary::RemoveAll() {
    entries_.clear();
    index_.clear();
}

Variant Dictionary::Key(int64_t index) const {
    if (index < 0 || index >= Count()) throw OutOfBoundsException(QStringLiteral("Dictionary key index out of range"));
    return entries_[size_t(index)].key;
}

Variant Dictionary::ValueAt(int64_t index) const {
    if (index < 0 || index >= Count()) throw OutOfBoundsException(QStringLiteral("Dictionary index out of range"));
    return entries_[size_t(index)].value;
}

std::vector<Variant> Dictionary::Keys() const {
    std::vector<Variant> keys;
    keys.reserve(entries_.size());
    for (const auto& e : entries_) keys.push_back(e.key);
    return keys;
}

DictionaryRef Dictionary::Clone() const {
    auto d = Create();
    d->entries_ = entries_;
    // The index can be copied as it is, since it holds positions, not pointers, and the entries
    // keep their order. Objects held as values are shared with the original.
    d->index_ = index_;
    return d;
}

} // namespace kavio
