// Variant: the runtime's dynamically typed value, and Dictionary: its
// insertion-ordered map of Variant keys to Variant values.
//
// A String keeps the bytes it was made from: FromBytes takes any bytes (an
// archive nested in a value, a name from the file system) and ToBytes gives
// exactly those bytes back. Bytes that are valid UTF-8 are held as text;
// others are held as they are and decoded (invalid sequences replaced) only
// when the value is used as text. Text and bytes never pass through another
// encoding.
#pragma once

#include "runtime/Object.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

namespace kavio {

// An RGBA colour, 8 bits a component, alpha 255 opaque.
struct Color {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Color&, const Color&) = default;
    QColor ToQColor() const { return QColor(r, g, b, a); }
    static Color FromQColor(const QColor& c) {
        return Color{uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()), uint8_t(c.alpha())};
    }
};

class Dictionary;
using DictionaryRef = std::shared_ptr<Dictionary>;

class Variant {
public:
    // The runtime's variant type numbers.
    enum Type : int {
        TypeNil = 0,
        TypeInteger = 2,
        TypeDouble = 5,
        TypeDate = 7,
        TypeString = 8,
        TypeObject = 9,
        TypeBoolean = 11,
        TypeColor = 16,
    };

    Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(bool v) : v_(v) {}
    Variant(int v) : v_(int64_t(v)) {}
    Variant(unsigned v) : v_(int64_t(v)) {}
    Variant(long v) : v_(int64_t(v)) {}
    Variant(long long v) : v_(int64_t(v)) {}
    Variant(unsigned long v) : v_(int64_t(v)) {}
    Variant(unsigned long long v) : v_(int64_t(v)) {}
    Variant(double v) : v_(v) {}
    Variant(float v) : v_(double(v)) {}
    Variant(const QString& v) : v_(v) {}
    Variant(const char* v) : v_(QString::fromUtf8(v)) {}
    // A String holding exactly these bytes.
    static Variant FromBytes(const QByteArray& bytes);
    Variant(const QDateTime& v) : v_(v) {}
    Variant(Color v) : v_(v) {}
    Variant(ObjectRef v);
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Variant(std::shared_ptr<T> v) : Variant(ObjectRef(std::move(v))) {}

    int VarType() const;
    bool IsNil() const { return std::holds_alternative<std::monostate>(v_); }
    bool IsNumeric() const { return VarType() == TypeInteger || VarType() == TypeDouble; }
    bool IsObject() const { return VarType() == TypeObject; }

    // Conversions as the runtime does them: a value of one kind read as
    // another converts (numbers from text, text from numbers, ...).
    int64_t IntegerValue() const;
    double DoubleValue() const;
    bool BooleanValue() const;
    QString StringValue() const;
    // The String's bytes as made (text as UTF-8); any other kind converts as
    // StringValue does and gives that text as UTF-8.
    QByteArray ToBytes() const;
    // True for a String whose bytes are not valid UTF-8 (kept as bytes).
    bool HoldsRawBytes() const;
    Color ColorValue() const;
    QDateTime DateValue() const;
    ObjectRef ObjectValue() const;
    DictionaryRef DictionaryValue() const; // nil unless the object is a Dictionary
    template <class T>
    std::shared_ptr<T> ObjectAs() const { return std::dynamic_pointer_cast<T>(ObjectValue()); }

    // Equality as the runtime's "=": numbers by value, texts ignoring case,
    // objects by identity. A String kept as bytes equals only the same bytes.
    bool Equals(const Variant& other) const;
    friend bool operator==(const Variant& a, const Variant& b) { return a.Equals(b); }

    // A hash consistent with Equals, used by Dictionary. Seeded per process,
    // so keys read from a file cannot be chosen to collide.
    size_t KeyHash() const;

private:
    // The last alternative is a String kept as bytes (not valid UTF-8).
    std::variant<std::monostate, int64_t, double, QString, bool, Color, QDateTime, ObjectRef, QByteArray> v_;
};

// Insertion-ordered dictionary. String keys compare ignoring case, as the
// runtime does ("Class:" and "class:" are one key). Not thread-safe: the owner
// guards it when threads share it.
class Dictionary : public Object {
public:
    static DictionaryRef Create() { return std::make_shared<Dictionary>(); }

    QString FullTypeName() const override { return QStringLiteral("Dictionary"); }

    int64_t Count() const { return int64_t(entries_.size()); }
    bool HasKey(const Variant& key) const;
    // Raises KeyNotFoundException for an absent key.
    Variant Value(const Variant& key) const;
    Variant Lookup(const Variant& key, const Variant& defaultValue) const;
    void SetValue(const Variant& key, const Variant& value);
    // Raises KeyNotFoundException for an absent key.
    void Remove(const Variant& key);
    void RemoveAll();
    // Keys by index in the dictionary's own order; raises OutOfBoundsException.
    Variant Key(int64_t index) const;
    Variant ValueAt(int64_t index) const;
    std::vector<Variant> Keys() const;
    DictionaryRef Clone() const; // shallow

private:
    struct Entry {
        Variant key;
        Variant value;
    };
    std::optional<size_t> Find(const Variant& key) const;
    void Reindex();

    std::vector<Entry> entries_;
    std::unordered_multimap<size_t, size_t> index_; // key hash -> entry index
};

} // namespace kavio
