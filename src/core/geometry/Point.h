// Point and Rect: small mutable geometry objects with Double coordinates.
// A Rect is a Point whose X and Y are its top-left corner; the Point
// operations it inherits (AddPoint, SubPoint, MultReal, DistFrom,
// IsEqualTo) act on that corner only.
//
// A missing argument (nullptr) leaves the object unchanged, DistFrom gives 0
// and IsEqualTo false.
#pragma once

#include "runtime/Object.h"

#include <memory>

namespace kavio {

class Point : public Object {
public:
    Point() = default;
    Point(double x, double y) : X(x), Y(y) {}

    QString FullTypeName() const override { return QStringLiteral("Point"); }

    // Turns the point about the origin by whole degrees; a positive angle
    // goes from the +X axis towards +Y (clockwise on the screen). Sine and
    // cosine are taken in single precision by quadrant, so quarter turns are
    // exact, and X and Y are left rounded to single precision.
    virtual void Rotate(int angle);
    void AddPoint(const Point* p);
    double DistFrom(const Point* p) const;
    void SubPoint(const Point* p);
    // Scales X and Y about the origin.
    void MultReal(float factor);
    virtual std::shared_ptr<Point> Copy() const;
    // The direction of (X, Y) in degrees, in the sense of Rotate, from -90 up
    // to 270; not a number for (0, 0).
    virtual double GetAngle() const;
    // Exact comparison of X and Y.
    bool IsEqualTo(const Point* p) const;

    double X = 0;
    double Y = 0;
};

class Rect : public Point {
public:
    Rect() = default;
    Rect(double x, double y, double w, double h) : Point(x, y), W(w), H(h) {}

    QString FullTypeName() const override { return QStringLiteral("Rect"); }

    // A rectangle has no rotation or direction of its own: Rotate leaves it
    // unchanged and GetAngle answers 0.
    void Rotate(int angle) override;
    std::shared_ptr<Point> Copy() const override { return CopyRect(); }
    std::shared_ptr<Rect> CopyRect() const;
    double GetAngle() const override;
    // Scales the rectangle about its midpoint (size and corner).
    void Multreal(double factor);
    std::shared_ptr<Point> MidPoint() const;

    double W = 0;
    double H = 0;
};

using PointRef = std::shared_ptr<Point>;
using RectRef = std::shared_ptr<Rect>;

} // namespace kavio
