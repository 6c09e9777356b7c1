#include "core/geometry/Point.h"

#include <cmath>

namespace kavio {

namespace {

constexpr double kPi = 3.141592653589793;

// The value rounded to single precision. The round trip goes through a
// volatile: when both coordinates are computed side by side, GCC 12's
// vectoriser (-O2 and up) drops a plain double -> float -> double conversion
// and leaves the value unrounded.
double ToSingle(double value) {
    volatile float single = float(value);
    return single;
}

} // namespace

void Point::Rotate(int angle) {
    int a = angle % 360;
    if (a < 0) a += 360;
    const int q = a / 90;
    const int t = a - 90 * q;
    const float theta = float(t * kPi / 180.0);
    const float sinT = float(std::sin(double(theta)));
    const float cosT = float(std::cos(double(theta)));
    float s = 0, c = 0;
    switch (q) {
    case 0: s = sinT; c = cosT; break;
    case 1: s = cosT; c = -sinT; break;
    case 2: s = -sinT; c = -cosT; break;
    default: s = -cosT; c = sinT; break;
    }
    const double x = X * double(c) - Y * double(s);
    const double y = X * double(s) + Y * double(c);
    X = ToSingle(x);
    Y = ToSingle(y);
}

void Point::AddPoint(const Point* p) {
    if (!p) return;
    X += p->X;
    Y += p->Y;
}

double Point::DistFrom(const Point* p) const {
    if (!p) return 0;
    const double dx = X - p->X, dy = Y - p->Y;
    return std::sqrt(dx * dx + dy * dy);
}

void Point::SubPoint(const Point* p) {
    if (!p) return;
    X -= p->X;
    Y -= p->Y;
}

void Point::MultReal(float factor) {
    X = double(factor) * X;
    Y = double(factor) * Y;
}

std::shared_ptr<Point> Point::Copy() const { return std::make_shared<Point>(X, Y); }

double Point::GetAngle() const {
    const double d = std::atan(Y / X) * 180.0 / kPi;
    return X >= 0 ? d : d + 180.0;
}

bool Point::IsEqualTo(const Point* p) const {
    return p && p->X == X && p->Y == Y;
}

void Rect::Rotate(int) {}

std::shared_ptr<Rect> Rect::CopyRect() const { return std::make_shared<Rect>(X, Y, W, H); }

double Rect::GetAngle() const { return 0; }

void Rect::Multreal(double factor) {
    const auto m = MidPoint();
    SubPoint(m.get());
    X *= factor;
    Y *= factor;
    W *= factor;
    H *= factor;
    AddPoint(m.get());
}

std::shared_ptr<Point> Rect::MidPoint() const { return std::make_shared<Point>(X + 0.5 * W, Y + 0.5 * H); }

} // namespace kavio
