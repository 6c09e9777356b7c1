// The motion, cell and tile kernels and the dissolve transition: pixels of
// noisy fixtures against what each kernel's definition gives, worked out
// here in double precision (±2 per channel where samples are interpolated,
// exact where a pixel is copied); the cell patterns checked by brute force
// over every cell point; the mirror symmetries of the tiles; limited inputs.
#include "CIFilterChecks.h"

#include "platform/imaging/CISampler.h"
#include "platform/imaging/CoreImageFilter.h"
#include "platform/imaging/PixelPool.h"

#include <QtCore/QMap>
#include <gtest/gtest.h>
#include <cmath>

using namespace kavio;
using namespace kavio::CocoaLibMod;

namespace {

constexpr double kCIStylizeFiltersTestPi = 3.14159265358979323846;

using Numbers = QMap<QString, double>;
using Points = QMap<QString, QPointF>;

// Pixels by Core Image place (y upwards): pixel (x, y) of an image over
// `extent`; transparent outside.
struct Pixels {
    QImage image;
    QRect extent;

    static Pixels Of(const QImage& image) { return {image, QRect(0, 0, image.width(), image.height())}; }
    QRgb At(int x, int y) const {
        if (!extent.contains(x, y)) return 0;
        return image.pixel(x - extent.x(), extent.y() + extent.height() - 1 - y);
    }
    // The pixel containing a place, the place moved into the image first.
    QRgb Clamped(double x, double y) const {
        const int px = std::clamp(int(std::floor(x)), extent.left(), extent.right());
        const int py = std::clamp(int(std::floor(y)), extent.top(), extent.bottom());
        return At(px, py);
    }
};

Pixels CIStylizeFiltersTestApply(const QString& name, const Numbers& numbers, const Points& points, const QImage& input,
             const QImage& target = QImage()) {
    const CIFilterRef f = CIFilter::filterWithName(name);
    f->setValueForKey(CIImage::imageWithCGImage(input), QStringLiteral("inputImage"));
    if (!target.isNull()) f->setValueForKey(CIImage::imageWithCGImage(target), QStringLiteral("inputTargetImage"));
    for (auto it = numbers.begin(); it != numbers.end(); ++it) f->setValueForKey(it.value(), it.key());
    for (auto it = points.begin(); it != points.end(); ++it)
        f->setValueForKey(CIVector::vectorWithXY(float(it.value().x()), float(it.value().y())), it.key());
    const CIImageRef out = f->outputImage();
    if (!out) return {};
    return {CIContext::context()->createCGImageFromRect(out, out->extent()), CIImage::IntegralRect(out->extent())};
}

int Distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

// The mean of premultiplied pixels, rounded per channel.
QRgb Mean(const std::vector<QRgb>& pixels) {
    double sum[4] = {0, 0, 0, 0};
    for (const QRgb p : pixels)
        for (int c = 0; c < 4; ++c) sum[c] += double((p >> (8 * c)) & 0xff);
    QRgb out = 0;
    for (int c = 0; c < 4; ++c) out |= QRgb(std::lround(sum[c] / double(pixels.size()))) << (8 * c);
    return out;
}

// Counts the pixels of the extent for which check(x, y) fails, reporting the first.
template <class Check>
int Failures(const QRect& extent, Check check) {
    int failures = 0;
    for (int y = extent.top(); y <= extent.bottom(); ++y)
        for (int x = extent.left(); x <= extent.right(); ++x)
            if (!check(x, y) && ++failures == 1) ADD_FAILURE() << "first at (" << x << ", " << y << ")";
    return failures;
}

} // namespace

// ---- Motion blur -----------------------------------------------------------

TEST(CIStylizeFiltersTest, MotionBlurAlongAnAxisIsTheMeanOfTheLine) {
    // At angles 0 and 90° every sample falls on a pixel centre: the mean of
    // 2r + 1 pixels of the line, outside the picture transparent.
    const QImage input = test::NoisyImage(40, 30, 7);
    const Pixels in = Pixels::Of(input);
    struct Case {
        const char* label;
        double angle, radius;
        int dx, dy;
    } cases[] = {{"across, r 4", 0, 4, 1, 0}, {"up, r 3", kCIStylizeFiltersTestPi / 2, 3, 0, 1}, {"back across, r 2", kCIStylizeFiltersTestPi, 2, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Pixels out = CIStylizeFiltersTestApply(QStringLiteral("CIMotionBlur"),
                                 {{"inputRadius", c.radius}, {"inputAngle", c.angle}}, {}, input);
        const int r = int(c.radius);
        EXPECT_EQ(out.extent, QRect(0, 0, 40, 30).adjusted(-(r * std::abs(c.dx) + 1), -(r * std::abs(c.dy) + 1),
                                                             r * std::abs(c.dx) + 1, r * std::abs(c.dy) + 1));
        EXPECT_EQ(0, Failures(out.extent, [&](int x, int y) {
                      std::vector<QRgb> line;
                      for (int k = -r; k <= r; ++k) line.push_back(in.At(x + k * c.dx, y + k * c.dy));
                      return Distance(out.At(x, y), Mean(line)) <= 2;
                  }));
    }
}

TEST(CIStylizeFiltersTest, MotionBlurDrawsADotAsALineOfTheLengthAndAngle) {
    // A white dot on transparent: the line from −r to +r along the angle.
    QImage input(81, 81, QImage::Format_ARGB32_Premultiplied);
    input.fill(0);
    input.setPixel(40, 40, 0xffffffffu);
    const QPointF dot(40.5, 40.5);
    for (const double angle : {0.6, 2.0, -1.1}) {
        SCOPED_TRACE(angle);
        const double r = 15;
        const Pixels out = CIStylizeFiltersTestApply(QStringLiteral("CIMotionBlur"), {{"inputRadius", r}, {"inputAngle", angle}}, {}, input);
        const QPointF d(std::cos(angle), std::sin(angle));
        auto along = [&](int x, int y) { return (x + 0.5 - dot.x()) * d.x() + (y + 0.5 - dot.y()) * d.y(); };
        auto across = [&](int x, int y) { return std::abs(-(x + 0.5 - dot.x()) * d.y() + (y + 0.5 - dot.y()) * d.x()); };
        // Lit pixels lie on the segment; 31 samples of 255 each give 255 / 31 per pixel crossed.
        EXPECT_EQ(0, Failures(out.extent, [&](int x, int y) {
                      return qAlpha(out.At(x, y)) == 0 || (across(x, y) < 1.5 && std::abs(along(x, y)) < r + 1.5);
                  }));
        for (const double t : {-r + 0.5, -r / 2, r / 2, r - 0.5}) {
            const QPointF p = dot + t * d;
            EXPECT_GT(qAlpha(out.At(int(std::floor(p.x())), int(std::floor(p.y())))), 0) << "at " << t;
        }
        for (const double t : {-r - 2, r + 2}) {
            const QPointF p = dot + t * d;
            EXPECT_EQ(out.At(int(std::floor(p.x())), int(std::floor(p.y()))), 0u) << "at " << t;
        }
    }
}

TEST(CIStylizeFiltersTest, MotionBlurOfRadiusZeroIsTheInput) {
    const QImage input = test::NoisyImage(23, 17, 3);
    for (const double r : {0.0, -5.0}) {
        const Pixels out = CIStylizeFiltersTestApply(QStringLiteral("CIMotionBlur"), {{"inputRadius", r}, {"inputAngle", 0.7}}, {}, input);
        EXPECT_EQ(out.extent, QRect(0, 0, 23, 17));
        EXPECT_EQ(out.image, input) << r;
    }
}

// ---- Zoom blur -------------------------------------------------------------

TEST(CIStylizeFiltersTest, ZoomBlurStreaksTowardsTheCentreAndKeepsTheCentre) {
    const QImage input = test::NoisyImage(201, 201, 11);
    const Pixels in = Pixels::Of(input);
    // The centre is the centre of pixel (100, 100).
    const Pixels out = CIStylizeFiltersTestApply(QStringLiteral("CIZoomBlur"), {{"inputAmount", 20}}, {{"inputCenter", {100.5, 100.5}}}, input);
    ASSERT_EQ(out.extent, QRect(0, 0, 201, 201));
    EXPECT_EQ(out.At(100, 100), in.At(100, 100));
    // A pixel d away along a row or a column: a streak of 0.2·d pixels, the
    // mean of its 0.2·d + 1 pixels (d a multiple of 5). The passes read their
    // own results bilinearly, which on noise this fine softens the pixels of
    // the streak by up to a few levels.
    struct Case {
        int dx, dy;
    } cases[] = {{50, 0}, {-25, 0}, {0, 100}, {0, -75}, {100, 0}};
    for (const Case& c : cases) {
        const int d = std::abs(c.dx + c.dy), steps = d / 5;
        std::vector<QRgb> streak;
        for (int k = 0; k <= steps; ++k)
            streak.push_back(in.At(100 + c.dx - k * (c.dx / d), 100 + c.dy - k * (c.dy / d)));
        EXPECT_TRUE(test::NearPixel(out.At(100 + c.dx, 100 + c.dy), Mean(streak), 6)) << c.dx << ", " << c.dy;
    }
}

TEST(CIStylizeFiltersTest, ZoomBlurOfAmountZeroIsTheInput) {
    const QImage input = test::NoisyImage(31, 20, 5);
    for (const double amount : {0.0, -40.0}) {
        const Pixels out = CIStylizeFiltersTestApply(QStringLiteral("CIZoomBlur"), {{"inputAmount", amount}}, {{"inputCenter", {3, 4}}}, input);
        EXPECT_EQ(out.image, input) << amount;
    }
}

// ---- Pixellate -------------------------------------------------------------

TEST(CIStylizeFiltersTest, PixellateCellsTakeThePixelAtTheirCentre) {
    const QImage input = test::NoisyImage(64, 50, 13);
    const Pixels in = Pixels::Of(input);
    struct Case {
        const char* label;
        double scale;
        QPointF centre;
    } cases[] = {{"8 on the grid", 8, {4, 4}},
                 {"10 off the grid", 10, {3.5, 7.25}},
                 {"5.5, centre outside", 5.5, {-40, 300}},
                 {"default 8 at (150, 150)", 8, {150, 150}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Pixels out = CIStylizeFiltersTestApply(QStringLiteral("CIPixellate"), {{"inputScale", c.scale}}, {{"inputCenter", c.centre}}, input);
        ASSERT_EQ(out.extent, in.extent);
        auto cellCentre = [&](double v, double origin) { return origin + std::floor((v - origin) / c.scale + 0.5) * c.scale; };
        EXPECT_EQ(0, Failures(out.extent, [&](int x, int y) {
                      return out.At(x, y) == in.Clamped(cellCentre(x + 0.5, c.centre.x()), cellCentre(y + 0.5, c.centre.y()));
                  }));
    }
    // One whole cell of the first case is uniform: cell (1, 2) of side 8 from (4, 4).
    const Pixels out = CIStylizeFiltersTestApply(QStringLiteral("CIPixellate"), {{"inputScale", 8}}, {{"inputCenter", {4, 4}}}, input);
    for (int y = 16; y < 24; ++y)
        for (int x = 8; x < 16; ++x) EXPECT_EQ(out.At(x, y), in.At(12, 20)) << x << ", " << y;
}

TEST(CIStylizeFiltersTest, PixellateScaleIsAtLeastOnePixel) {
    // Scale 1 with its cells centred on pixel centres copies the picture;
    // smaller scales are limited to it.
    const QImage input = test::NoisyImage(20, 10, 17);
    for (const double scale : {1.0, 0.0, -3.0}) {
        const Pixels out = CIStylizeFiltersTestApply(QStringLiteral("CIPixellate"), {{"inputScale", scale}}, {{"inputCenter", {0.5, 0.5}}}, input);
        EXPECT_EQ(out.image, input) << scale;
    }
}

// ---- Crystallize and pointillize ----------------------------------------------

namespace {

struct CellPoint {
    QPointF at;
    double distance2;
};

// Every cell point near the picture, as the definitions place them.
std::vector<QPointF> AllCellPoints(QPointF origin, double size, double low, double span, const QRect& area) {
    std::vector<QPointF> points;
    const int64_t i0 = int64_t(std::floor((area.left() - origin.x()) / size)) - 6;
    const int64_t i1 = int64_t(std::floor((area.right() + 1 - origin.x()) / size)) + 6;
    const int64_t j0 = int64_t(std::floor((area.top() - origin.y()) / size)) - 6;
    const int64_t j1 = int64_t(std::floor((area.bottom() + 1 - origin.y()) / size)) + 6;
    for (int64_t j = j0; j <= j1; ++j)
        for (int64_t i = i0; i <= i1; ++i)
            points.push_back({origin.x() + (double(i) + low + span * CIKernel::CellJitter(i, j, 0)) * size,
                              origin.y() + (double(j) + low + span * CIKernel::CellJitter(i, j, 1)) * size});
    return points;
}

// The points nearest to (x, y) (more than one on a tie).
std::vector<CellPoint> Nearest(const std::vector<QPointF>& points, double x, double y) {
    double best = std::numeric_limits<double>::infinity();
    for (const QPointF& p : points) best = std::min(best, std::pow(p.x() - x, 2) + std::pow(p.y() - y, 2));
    std::vector<CellPoint> out;
    for (const QPointF& p : points) {
        const double d2 = std::pow(p.x() - x, 2) + std::pow(p.y() - y, 2);
        if (d2 <= best * (1 + 1e-12)) out.push_back({p, d2});
    }
    return out;
}

} // namespace

TEST(CIStylizeFiltersTest, CrystallizePixelsTakeTheColourOfTheNearestCellPoint) {
    const QImage input = test::NoisyImage(90, 70, 19);
    const Pixels in = Pixels::Of(input);
    struct Case {
        const char* label;
        double radius;
        QPointF centre;
    } cases[] = {{"radius 9", 9, {13.3, 7.1}}, {"radius 4.5, centre outside", 4.5, {-100, 250}}, {"radius 25", 25, {45, 35}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Pixels out = CIStylizeFiltersTestApply(QStringLiteral("CICrystallize"), {{"inputRadius", c.radius}}, {{"inputCenter", c.centre}}, input);
        ASSERT_EQ(out.extent, in.extent);
        const std::vector<QPointF> points = AllCellPoints(c.centre, c.radius, 0, 1, in.extent);
        EXPECT_EQ(0, Failures(out.extent, [&](int x, int y) {
                      for (const CellPoint& p : Nearest(points, x + 0.5, y + 0.5))
                          if (out.At(x, y) == in.Clamped(p.at.x(), p.at.y())) return true;
                      return false;
                  }));
    }
}

TEST(CIStylizeFiltersTest, PointillizeDotsOnWhite) {
    const QImage input = test::NoisyImage(90, 70, 23);
    const Pixels in = Pixels::Of(input);
    const double r = 6;
    const QPointF centre(20.5, 3);
    const Pixels out = CIStylizeFiltersTestApply(QStringLiteral("CIPointillize"), {{"inputRadius", r}}, {{"inputCenter", centre}}, input);
    ASSERT_EQ(out.extent, in.extent);
    const std::vector<QPointF> points = AllCellPoints(centre, 2 * r, 0.25, 0.5, in.extent);
    int white = 0;
    EXPECT_EQ(0, Failures(out.extent, [&](int x, int y) {
                  const std::vector<CellPoint> nearest = Nearest(points, x + 0.5, y + 0.5);
                  if (nearest.front().distance2 > r * r) return ++white, out.At(x, y) == 0xffffffffu;
                  for (const CellPoint& p : nearest)
                      if (out.At(x, y) == in.Clamped(p.at.x(), p.at.y())) return true;
                  return false;
              }));
    // Dots cover most of the picture, with white between them.
    EXPECT_GT(white, 0);
    EXPECT_LT(white, 90 * 70 / 2);
}

// The pattern to the bit: each pixel the colour of the point whose squared
// distance, worked out in doubles as dx·dx + dy·dy, is the least, the first
// in the order rows j upwards, then i rightwards on a tie (pointillize: white
// where that distance exceeds r²). Small cells (down to one pixel), sizes
// either side of where the kernel changes its way of searching, centres off
// the pixel grid and far outside, on one tile and on tiles of one line.
TEST(CIStylizeFiltersTest, CellPatternsAreTheExactNearestPoint) {
    const QImage input = test::NoisyImage(97, 61, 41);
    const Pixels in = Pixels::Of(input);
    struct Case {
        const char* label;
        const char* filter;
        double radius;
        QPointF centre;
    } cases[] = {
        {"crystallize r 1", "CICrystallize", 1, {48.5, 30.5}},
        {"crystallize r 1, off-grid centre", "CICrystallize", 1, {10.37, -3.81}},
        {"crystallize r 1.5", "CICrystallize", 1.5, {3.2, 60.9}},
        {"crystallize r 1.715", "CICrystallize", 1.715, {48.5, 30.5}},
        {"crystallize r 2", "CICrystallize", 2, {0, 0}},
        {"crystallize r 3", "CICrystallize", 3, {-1000.3, 2000.7}},
        {"crystallize r 3.11", "CICrystallize", 3.11, {48.5, 30.5}},
        {"crystallize r 6", "CICrystallize", 6, {7.25, 7.75}},
        {"crystallize r 6.5", "CICrystallize", 6.5, {-0.1, 33.3}},
        {"crystallize r 7.72", "CICrystallize", 7.72, {48.5, 30.5}},
        {"crystallize r 25, centre far out", "CICrystallize", 25, {-9.9e6, 9.9e6}},
        {"pointillize r 1", "CIPointillize", 1, {48.5, 30.5}},
        {"pointillize r 1.5", "CIPointillize", 1.5, {10.37, -3.81}},
        {"pointillize r 3", "CIPointillize", 3, {0, 0}},
        {"pointillize r 3.25", "CIPointillize", 3.25, {-7.7, 3.1}},
        {"pointillize r 8", "CIPointillize", 8, {48.5, 30.5}},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.label);
        c.centre = QPointF(float(c.centre.x()), float(c.centre.y())); // as the input takes it
        const bool dots = QLatin1String(c.filter) == QLatin1String("CIPointillize");
        const double size = dots ? 2 * c.radius : c.radius;
        const double low = dots ? 0.25 : 0, span = dots ? 0.5 : 1;
        auto point = [&](int64_t i, int64_t j) {
            return QPointF(c.centre.x() + (double(i) + low + span * CIKernel::CellJitter(i, j, 0)) * size,
                           c.centre.y() + (double(j) + low + span * CIKernel::CellJitter(i, j, 1)) * size);
        };
        auto expected = [&](int x, int y) {
            const double px = x + 0.5, py = y + 0.5;
            const int64_t ci = int64_t(std::floor((px - c.centre.x()) / size));
            const int64_t cj = int64_t(std::floor((py - c.centre.y()) / size));
            double best2 = std::numeric_limits<double>::infinity();
            QPointF best;
            for (int64_t j = cj - 3; j <= cj + 3; ++j)
                for (int64_t i = ci - 3; i <= ci + 3; ++i) {
                    const QPointF p = point(i, j);
                    const double dx = p.x() - px, dy = p.y() - py, d2 = dx * dx + dy * dy;
                    if (d2 < best2) best2 = d2, best = p;
                }
            if (dots && best2 > c.radius * c.radius) return QRgb(0xffffffffu);
            return in.Clamped(best.x(), best.y());
        };
        auto render = [&] {
            return CIStylizeFiltersTestApply(QLatin1String(c.filter), {{"inputRadius", c.radius}}, {{"inputCenter", c.centre}}, input);
        };
        const Pixels one = render();
        ASSERT_EQ(one.extent, in.extent);
        EXPECT_EQ(0, Failures(one.extent, [&](int x, int y) { return one.At(x, y) == expected(x, y); }));
        const imaging::PixelPool::ScopedLimits lines(imaging::PixelPool::Limits{2, 0, 1});
        EXPECT_EQ(render().image, one.image) << "tiles of one line";
    }
}

TEST(CIStylizeFiltersTest, CellRadiiAreAtLeastOnePixel) {
    const QImage input = test::NoisyImage(30, 20, 29);
    const Points centre{{"inputCenter", {2, 3}}};
    for (const QString& name : {QStringLiteral("CICrystallize"), QStringLiteral("CIPointillize")}) {
        const Pixels one = CIStylizeFiltersTestApply(name, {{"inputRadius", 1}}, centre, input);
        for (const double r : {0.0, -20.0}) EXPECT_EQ(CIStylizeFiltersTestApply(name, {{"inputRadius", r}}, centre, input).image, one.image) << name.toStdString() << r;
    }
}

// ---- Kaleidoscope and triangle tile ------------------------------------------

TEST(CIStylizeFiltersTest, KaleidoscopeIsMirroredAroundItsCentre) {
    const QImage input = test::NoisyImage(200, 200, 31);
    const Pixels in = Pixels::Of(input);
    // Centre on the corner of four pixels, so that mirrors map pixels onto pixels.
    const Pixels six = CIStylizeFiltersTestApply(QStringLiteral("CIKaleidoscope"), {{"inputCount", 6}, {"inputAngle", 0}}, {{"inputCenter", {100, 100}}}, input);
    ASSERT_EQ(six.extent, in.extent);
    // Mirrored across the line at angle 0 (y = 100): row y and row 199 − y.
    EXPECT_EQ(0, Failures(six.extent, [&](int x, int y) { return Distance(six.At(x, y), six.At(x, 199 - y)) <= 2; }));
    // The base wedge, between 0 and 30°, is the input itself.
    EXPECT_EQ(0, Failures(six.extent, [&](int x, int y) {
                  const double a = std::atan2(y + 0.5 - 100, x + 0.5 - 100);
                  return !(a > 0.01 && a < kCIStylizeFiltersTestPi / 6 - 0.01) || Distance(six.At(x, y), in.At(x, y)) <= 1;
              }));
    // Two wedges of 90°: the pattern turned by 180° is itself.
    const Pixels two = CIStylizeFiltersTestApply(QStringLiteral("CIKaleidoscope"), {{"inputCount", 2}, {"inputAngle", 0.4}}, {{"inputCenter", {100, 100}}}, input);
    EXPECT_EQ(0, Failures(two.extent, [&](int x, int y) { return Distance(two.At(x, y), two.At(199 - x, 199 - y)) <= 2; }));
}

TEST(CIStylizeFiltersTest, TriangleTileMirrorsTheBaseTriangle) {
    const QImage input = test::NoisyImage(200, 200, 37);
    const Pixels in = Pixels::Of(input);
    const double w = 40;
    const Pixels out = CIStylizeFiltersTestApply(QStringLiteral("CITriangleTile"), {{"inputWidth", w}, {"inputAngle", 0}}, {{"inputCenter", {50, 60}}}, input);
    ASSERT_EQ(out.extent, in.extent);
    // Inside the base triangle (corners (50, 60), (90, 60), (70, 60 + 20√3)): the input.
    EXPECT_EQ(0, Failures(out.extent, [&](int x, int y) {
                  const double u = (x + 0.5 - 50) / w, v = (y + 0.5 - 60) / w, s3 = std::sqrt(3.0);
                  const bool inside = v > 0.01 && s3 * u - v > 0.01 && s3 - s3 * u - v > 0.01;
                  return !inside || Distance(out.At(x, y), in.At(x, y)) <= 1;
              }));
    // Mirrored across the base side's line y = 60, and repeating after 3w = 120 along it.
    EXPECT_EQ(0, Failures(QRect(0, 0, 200, 60), [&](int x, int y) { return Distance(out.At(x, y), out.At(x, 119 - y)) <= 2; }));
    EXPECT_EQ(0, Failures(QRect(0, 0, 80, 200), [&](int x, int y) { return Distance(out.At(x, y), out.At(x + 120, y)) <= 2; }));
}

TEST(CIStylizeFiltersTest, WildInputsAreLimited) {
    // Numbers from stored archives reach the kernels as they are: each render
    // ends at once with the limited value.
    const QImage input = test::NoisyImage(40, 30, 41);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Numbers wild, limited;
        Points points;
    } cases[] = {
        {"CIMotionBlur", {{"inputRadius", nan}}, {{"inputRadius", 20}}, {}},
        {"CIMotionBlur", {{"inputRadius", 1e9}}, {{"inputRadius", 200}}, {}},
        {"CIZoomBlur", {{"inputAmount", 1e9}}, {{"inputAmount", 100}}, {{"inputCenter", {20, 15}}}},
        {"CIPixellate", {{"inputScale", 1e12}}, {{"inputScale", 10000}}, {{"inputCenter", {1e30, -1e30}}}},
        {"CICrystallize", {{"inputRadius", 1e9}}, {{"inputRadius", 1000}}, {{"inputCenter", {5, 5}}}},
        {"CIPointillize", {{"inputRadius", 1e9}}, {{"inputRadius", 1000}}, {{"inputCenter", {5, 5}}}},
        {"CIKaleidoscope", {{"inputCount", 1e9}}, {{"inputCount", 64}}, {{"inputCenter", {20, 15}}}},
        {"CITriangleTile", {{"inputWidth", -1e9}}, {{"inputWidth", 1}}, {{"inputCenter", {20, 15}}}},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(CIStylizeFiltersTestApply(name, c.wild, c.points, input).image, CIStylizeFiltersTestApply(name, c.limited, c.points, input).image) << c.name;
    }
}

// ---- Dissolve ----------------------------------------------------------------

TEST(CIStylizeFiltersTest, DissolveMixesInputAndTargetByTime) {
    const QImage a = test::NoisyImage(30, 20, 43), b = test::NoisyImage(30, 20, 47);
    const Pixels pa = Pixels::Of(a), pb = Pixels::Of(b);
    for (const double t : {0.0, 0.1, 0.25, 0.5, 0.9, 1.0}) {
        const Pixels out = CIStylizeFiltersTestApply(QStringLiteral("CIDissolveTransition"), {{"inputTime", t}}, {}, a, b);
        ASSERT_EQ(out.extent, pa.extent);
        EXPECT_EQ(0, Failures(out.extent, [&](int x, int y) {
                      QRgb expected = 0;
                      for (int c = 0; c < 4; ++c) {
                          const double v = (1 - t) * ((pa.At(x, y) >> (8 * c)) & 0xff) + t * ((pb.At(x, y) >> (8 * c)) & 0xff);
                          expected |= QRgb(std::lround(v)) << (8 * c);
                      }
                      return Distance(out.At(x, y), expected) <= 1;
                  })) << t;
    }
    // Times past the ends are limited: the target, the input.
    EXPECT_EQ(CIStylizeFiltersTestApply(QStringLiteral("CIDissolveTransition"), {{"inputTime", 1.5}}, {}, a, b).image, b);
    EXPECT_EQ(CIStylizeFiltersTestApply(QStringLiteral("CIDissolveTransition"), {{"inputTime", -3}}, {}, a, b).image, a);
}

TEST(CIStylizeFiltersTest, DissolveCoversBothPicturesAndNeedsBoth) {
    const QImage a = test::NoisyImage(30, 20, 53), b = test::NoisyImage(40, 10, 59);
    const Pixels out = CIStylizeFiltersTestApply(QStringLiteral("CIDissolveTransition"), {{"inputTime", 0.5}}, {}, a, b);
    EXPECT_EQ(out.extent, QRect(0, 0, 40, 20));
    // Where only the target is, half of it over transparent.
    EXPECT_TRUE(test::NearPixel(out.At(35, 5), qRgba(0, 0, 0, 0) | (Pixels::Of(b).At(35, 5) >> 1 & 0x7f7f7f7fu), 1));
    EXPECT_EQ(CIStylizeFiltersTestApply(QStringLiteral("CIDissolveTransition"), {{"inputTime", 0.5}}, {}, a).image, QImage());
}
