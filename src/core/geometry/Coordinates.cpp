/*
 * Implements integer geometry on plain records and their conversion to and from raw bytes. Each
 * record passes its fields to Pack and Unpack as a list, and the order of that list is the byte
 * layout. The rectangle functions work out edges as position plus size through wrapping arithmetic
 * and return new values, leaving their arguments untouched.
 */
#include "core/geometry/Coordinates.h"

#include "runtime/RuntimeException.h"

#include <QtCore/QtEndian>
#include <algorithm>
#include <cmath>

namespace kavio::Coordinates {

namespace {

// Sums and products on pixel values wrap like the two's complement they are
// stored as, instead of being undefined on overflow.
int64_t Add(int64_t a, int64_t b) { return int64_t(uint64_t(a) + uint64_t(b)); }
int64_t Sub(int64_t a, int64_t b) { return int64_t(uint64_t(a) - uint64_t(b)); }
int64_t Mul(int64_t a, int64_t b) { return int64_t(uint64_t(a) * uint64_t(b)); }

template <size_t N>
QByteArray Pack(const int64_t (&fields)[N], bool littleEndian) {
    // Field i starts at byte i * 8, so an sRect takes 32 bytes and its w begins at byte 16.
    QByteArray out(int(N * 8), '\0');
    for (size_t i = 0; i < N; ++i) {
        if (littleEndian) qToLittleEndian(fields[i], out.data() + i * 8);
        else qToBigEndian(fields[i], out.data() + i * 8);
    }
    return out;
}

// N comes from the pointer list, which must name the fields in the same order as the matching Pack
// call. The length is checked before the first write, so a failed call cannot leave a record half
// filled.
template <size_t N>
void Unpack(const QByteArray& raw, bool littleEndian, int64_t* const (&fields)[N], const char* typeName) {
    if (raw.size() != int(N * 8)) {
        throw InvalidArgumentException(QStringLiteral("%1: raw form of %2 bytes, expected %3")
                                           .arg(QLatin1String(typeName))
                                           .arg(raw.size())
                                           .arg(N * 8));
    }
    for (size_t i = 0; i < N; ++i) {
        *fields[i] = littleEndian ? qFromLittleEndian<int64_t>(raw.constData() + i * 8)
                                  : qFromBigEndian<int64_t>(raw.constData() + i * 8);
    }
}

int64_t Swap(int64_t v) { return int64_t(qbswap(uint64_t(v))); }

} // namespace

QByteArray sRect::StringValue(bool le) const { return Pack({x, y, w, h}, le); }
void sRect::SetStringValue(bool le, const QByteArray& raw) { Unpack(raw, le, {&x, &y, &w, &h}, "Coordinates.sRect"); }
void sRect::EndianSwap() { x = Swap(x); y = Swap(y); w = Swap(w); h = Swap(h); }

QByteArray sPoint::StringValue(bool le) const { return Pack({x, y}, le); }
void sPoint::SetStringValue(bool le, const QByteArray& raw) { Unpack(raw, le, {&x, &y}, "Coordinates.sPoint"); }
void sPoint::EndianSwap() { x = Swap(x); y = Swap(y); }

QByteArray sSize::StringValue(bool le) const { return Pack({w, h}, le); }
void sSize::SetStringValue(bool le, const QByteArray& raw) { Unpack(raw, le, {&w, &h}, "Coordinates.sSize"); }
void sSize::EndianSwap() { w = Swap(w); h = Swap(h); }

QByteArray sRange::StringValue(bool le) const { return Pack({start, count}, le); }
void sRange::SetStringValue(bool le, const QByteArray& raw) { Unpack(raw, le, {&start, &count}, "Coordinates.sRange"); }
void sRange::EndianSwap() { start = Swap(start); count = Swap(count); }

bool IsIn(const sRect& r, int64_t x, int64_t y) {
    return r.x <= x && x <= Add(r.x, r.w) && r.y <= y && y <= Add(r.y, r.h);
}

sRect sRectAnd(const sRect& a, const sRect& b) {
    const int64_t x = std::max(a.x, b.x);
    // For (0, 0, 10, 10) and (6, 4, 10, 10) the nearer right edge is 10, so w = 10 - 6 = 4 and
    // likewise h = 10 - 4 = 6. With b.x = 10 the width is 0 and the result is empty.
    const int64_t w = Sub(std::min(Add(a.x, a.w), Add(b.x, b.w)), x);
    const int64_t y = std::max(a.y, b.y);
    const int64_t h = Sub(std::min(Add(a.y, a.h), Add(b.y, b.h)), y);
    if (w < 1 || h < 1) return sRect{};
    return sRect{x, y, w, h};
}

std::vector<sRect> sRectSub(const sRect& a, const sRect& b) {
    // Capitals are the edges of a, small letters those of b, with u as b's bottom. Cutting (3, 3,
    // 4, 4) out of (0, 0, 10, 10) gives (0, 3, 3, 7), (0, 0, 7, 3), (7, 0, 3, 7) and (3, 7, 7, 3):
    // four pieces of 21, together 100 - 16 = 84, with no overlap.
    const int64_t L = a.x, R = Add(a.x, a.w), T = a.y, B = Add(a.y, a.h);
    const int64_t l = b.x, r = Add(b.x, b.w), t = b.y, u = Add(b.y, b.h);
    // Each piece as (left, right, top, bottom) spans.
    const int64_t pieces[4][4] = {
        {L, std::min(l, R), std::max(T, t), B},  // left of b
        {L, std::min(r, R), T, std::min(t, B)},  // above b
        {std::max(L, r), R, T, std::min(u, B)},  // right of b
        {std::max(L, l), R, std::max(T, u), B},  // below b
    };
    std::vector<sRect> out;
    for (const auto& p : pieces) {
        const sRect piece{p[0], p[2], Sub(p[1], p[0]), Sub(p[3], p[2])};
        if (piece.w >= 1 && piece.h >= 1) out.push_back(piece);
    }
    return out;
}

sRect sRectNormalize(const sRect& r) {
    sRect n = r;
    // x = 10 with w = -4 becomes x = 6 with w = 4, the same span read from its left edge.
    if (n.w < 0) {
        n.x = Add(n.x, n.w);
        n.w = Sub(0, n.w);
    }
    if (n.h < 0) {
        n.y = Add(n.y, n.h);
        n.h = Sub(0, n.h);
    }
    return n;
}

QString SizeToString(const sSize& s) {
    return QStringLiteral("[w=%1,h=%2]").arg(s.w).arg(s.h);
}

sSize GetSize(int64_t w, int64_t h) { return sSize{w, h}; }

double Distance(const sPoint& p, const sPoint& q) {
    const int64_t dx = Sub(p.x, q.x), dy = Sub(p.y, q.y);
    return std::sqrt(double(Add(Mul(dx, dx), Mul(dy, dy))));
}

sRect ZBRectToSRect(const std::optional<QRect>& r) {
    if (!r) return sRect{};
    // Takes width() and height() rather than right() and bottom(), since QRect's right() is left +
    // width - 1.
    return sRect{r->left(), r->top(), r->width(), r->height()};
}

QRect sRectToZBRect(const sRect& r) {
    // QRect stores int, so the fields must lie within that range to come through unchanged.
    return QRect(int(r.x), int(r.y), int(r.w), int(r.h));
}

} // namespace kavio::Coordinates
