/*
 * Checks a floating-point Point and the Rect derived from it: rotation, angle, arithmetic, scaling
 * and copying. Many results are compared exactly, because the single-precision rounding is part of
 * what is fixed here.
 */
#include "core/geometry/Point.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace kavio;

// Angles are in degrees and may be negative or beyond a full turn: 450 acts as 90. The comparison
// has no tolerance, and a plain cosine of 90 degrees in floating point would give a tiny remainder
// instead of 0.
TEST(Point, RotateByQuarterTurnsIsExact) {
    const struct {
        int angle;
        double x, y;
    } cases[] = {{90, 0, 1}, {180, -1, 0}, {270, 0, -1}, {-90, 0, -1}, {450, 0, 1}, {720, 1, 0}, {0, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        Point p(1, 0);
        p.Rotate(c.angle);
        EXPECT_EQ(p.X, c.x);
        EXPECT_EQ(p.Y, c.y);
    }
    Point p(1, 0);
    p.Rotate(45);
    EXPECT_EQ(p.X, double(0.707106769084930f));
    EXPECT_EQ(p.Y, double(0.707106769084930f));
    EXPECT_NEAR(p.X, 0.707106769084930, 1e-15);

    Point tenth(0.1, 0);
    tenth.Rotate(0); // every rotation rounds to single precision
    EXPECT_EQ(tenth.X, double(0.1f));
    EXPECT_NE(tenth.X, 0.1);
}

// Results run past 180 instead of turning negative on the left side: (-1, -1) is 45 + 180 = 225,
// while straight down is -90. The origin has no angle and gives NaN.
TEST(Point, GetAngle) {
    const struct {
        double x, y, angle;
    } cases[] = {{1, 0, 0}, {0, 1, 90}, {0, -1, -90}, {-1, 0, 180}, {-1, -1, 225}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Point(c.x, c.y).GetAngle(), c.angle) << c.x << "," << c.y;
    EXPECT_TRUE(std::isnan(Point(0, 0).GetAngle()));
}

TEST(Point, ArithmeticAndMissingArguments) {
    Point p(1, 2);
    const Point q(3, 5);
    p.AddPoint(&q);
    const Point expected(4, 7);
    EXPECT_TRUE(p.IsEqualTo(&expected));
    p.SubPoint(&q);
    EXPECT_DOUBLE_EQ(p.DistFrom(&q), std::sqrt(4.0 + 9.0));
    // A null argument changes nothing; the distance to it is 0 and it equals no point.
    p.AddPoint(nullptr);
    p.SubPoint(nullptr);
    EXPECT_EQ(p.X, 1);
    EXPECT_EQ(p.DistFrom(nullptr), 0);
    EXPECT_FALSE(p.IsEqualTo(nullptr));
    const Point nan(NAN, 0);
    EXPECT_FALSE(nan.IsEqualTo(&nan));
    p.MultReal(0.1f); // the single-precision factor is widened, not rounded again
    EXPECT_EQ(p.X, double(0.1f));
}

TEST(Rect, CornerOperationsAndScalingAboutTheMidpoint) {
    Rect a(0, 0, 10, 10), b(0, 0, 3, 4);
    EXPECT_TRUE(a.IsEqualTo(&b)); // corners only

    Rect r(0, 0, 10, 10);
    // Multreal and MultReal differ by one letter's case. This one keeps the midpoint (5, 5) and
    // doubles the size, so the corner moves to 5 - 10 = -5; MultReal below scales the corner and
    // leaves the size alone.
    r.Multreal(2);
    EXPECT_EQ(std::vector<double>({r.X, r.Y, r.W, r.H}), std::vector<double>({-5, -5, 20, 20}));
    Rect h(0, 0, 10, 10);
    h.Multreal(0.5);
    EXPECT_EQ(std::vector<double>({h.X, h.Y, h.W, h.H}), std::vector<double>({2.5, 2.5, 5, 5}));

    Rect c(1, 2, 3, 4);
    c.MultReal(2);
    EXPECT_EQ(std::vector<double>({c.X, c.Y, c.W, c.H}), std::vector<double>({2, 4, 3, 4}));

    // The copy comes back as a pointer to the base class but is still a Rect, with its size.
    const PointRef copy = c.Copy();
    const auto asRect = std::dynamic_pointer_cast<Rect>(copy);
    ASSERT_NE(asRect, nullptr);
    EXPECT_EQ(asRect->W, 3);
    const auto mid = c.MidPoint();
    // Taken after the scaling above: 2 + 3 / 2 = 3.5 and 4 + 4 / 2 = 6.
    EXPECT_EQ(mid->X, 3.5);
    EXPECT_EQ(mid->Y, 6);
}
