// Coordinates: the integer geometry that views, panels, dialogs and picture
// edits compute with. Four plain value records of signed 64-bit integers and
// the functions on them.
//
// Rectangles span from their left edge up to (not including) x + w, and from
// y up to y + h, for intersection and subtraction; a rectangle with w or h
// below 1 is empty. IsIn counts all four edges as inside.
#pragma once

#include "runtime/Variant.h"

#include <QtCore/QByteArray>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace kavio::Coordinates {

// Raw form: the fields in declaration order, each as 8 bytes of two's
// complement, nothing between them. Little-endian is the stored form; the
// big-endian form (each field's bytes reversed) only serves to compare
// rectangles as texts. Setting from a text of the wrong length raises
// InvalidArgumentException and leaves the record unchanged.
struct sRect {
    int64_t x = 0, y = 0, w = 0, h = 0;
    static constexpr int kRawSize = 32;
    static QString TypeName() { return QStringLiteral("Coordinates.sRect"); }
    QByteArray StringValue(bool littleEndian) const;
    void SetStringValue(bool littleEndian, const QByteArray& raw);
    void EndianSwap();
    friend bool operator==(const sRect&, const sRect&) = default;
};

struct sPoint {
    int64_t x = 0, y = 0;
    static constexpr int kRawSize = 16;
    static QString TypeName() { return QStringLiteral("Coordinates.sPoint"); }
    QByteArray StringValue(bool littleEndian) const;
    void SetStringValue(bool littleEndian, const QByteArray& raw);
    void EndianSwap();
    friend bool operator==(const sPoint&, const sPoint&) = default;
};

struct sSize {
    int64_t w = 0, h = 0;
    static constexpr int kRawSize = 16;
    static QString TypeName() { return QStringLiteral("Coordinates.sSize"); }
    QByteArray StringValue(bool littleEndian) const;
    void SetStringValue(bool littleEndian, const QByteArray& raw);
    void EndianSwap();
    friend bool operator==(const sSize&, const sSize&) = default;
};

struct sRange {
    int64_t start = 0, count = 0;
    static constexpr int kRawSize = 16;
    static QString TypeName() { return QStringLiteral("Coordinates.sRange"); }
    QByteArray StringValue(bool littleEndian) const;
    void SetStringValue(bool littleEndian, const QByteArray& raw);
    void EndianSwap();
    friend bool operator==(const sRange&, const sRange&) = default;
};

// Which member of an sRect a selection-size input edits.
enum class RectMember : int { X = 1, Y = 2, W = 3, H = 4 };

// True when r.x <= x <= r.x + r.w and r.y <= y <= r.y + r.h.
bool IsIn(const sRect& r, int64_t x, int64_t y);
// The intersection; (0, 0, 0, 0) when it is empty (touching edges included).
sRect sRectAnd(const sRect& a, const sRect& b);
// The parts of a not covered by b, cut like a pinwheel around b, in the
// order left, above, right, below; pieces smaller than 1 x 1 are dropped.
std::vector<sRect> sRectSub(const sRect& a, const sRect& b);
// The same area with non-negative sizes (a rectangle dragged out backwards).
sRect sRectNormalize(const sRect& r);
// "[w=640,h=480]".
QString SizeToString(const sSize& s);
sSize GetSize(int64_t w, int64_t h);
double Distance(const sPoint& p, const sPoint& q);
// A missing rectangle gives (0, 0, 0, 0).
sRect ZBRectToSRect(const std::optional<QRect>& r);
QRect sRectToZBRect(const sRect& r);

// A record carried in a Variant under its type name ("Coordinates.sRect"),
// as its little-endian raw form: arguments and results of methods called by
// name, and record properties read or written by type name.
class RecordValue : public Object {
public:
    RecordValue(QString typeName, QByteArray raw) : typeName_(std::move(typeName)), raw_(std::move(raw)) {}
    QString FullTypeName() const override { return typeName_; }
    const QByteArray& Raw() const { return raw_; }

private:
    QString typeName_;
    QByteArray raw_;
};

template <class Record>
Variant ToVariant(const Record& r) {
    return Variant(ObjectRef(std::make_shared<RecordValue>(Record::TypeName(), r.StringValue(true))));
}

// Fills `out` from a Variant that holds a record of exactly this type;
// false (and `out` unchanged) for any other value.
template <class Record>
bool FromVariant(const Variant& v, Record& out) {
    if (!v.IsObject()) return false;
    const auto rec = std::dynamic_pointer_cast<RecordValue>(v.ObjectValue());
    if (!rec || rec->FullTypeName() != Record::TypeName() || rec->Raw().size() != Record::kRawSize) return false;
    out.SetStringValue(true, rec->Raw());
    return true;
}

} // namespace kavio::Coordinates
