// The tile filters: one piece of the input repeated over the plane by
// mirrors. The pixel whose centre is p takes the input at the place its
// mirror image in that piece has, interpolated bilinearly between the four
// nearest pixel centres; places outside the input take its nearest edge
// pixels, so the pattern has no holes. Centres and the triangle's width are
// places and lengths: they scale with the picture; angles and counts do not.
#include "platform/imaging/CIBuiltInFilters.h"
#include "platform/imaging/CIKernels.h"
#include "platform/imaging/CISampler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace kavio::CocoaLibMod {

namespace {

using CIKernel::Edge;
using CIKernel::Sampler;

const QString kCITileFiltersImage = QStringLiteral("inputImage");
const QString kCITileFiltersCenter = QStringLiteral("inputCenter");
const QString kAngle = QStringLiteral("inputAngle");
const QStringList kTile{QStringLiteral("CICategoryTileEffect"), QStringLiteral("CICategoryVideo"),
                        QStringLiteral("CICategoryStillImage"), QStringLiteral("CICategoryBuiltIn")};

// An image over the input's extent whose pixel at centre p is the input at
// place(p); the tile reads the input inside `needed(region)`.
template <class Place, class Needed>
CIImageRef RemappedImage(const CIImageRef& input, Place place, Needed needed) {
    auto renderer = [input, place, needed](const QRect& region, QImage& into) {
        const Sampler source(*input, needed(region), Edge::Clamp);
        CIKernel::ForEachPlace(region, into, [&](double x, double y) {
            const QPointF q = place(x, y);
            return source.Bilinear(q.x(), q.y());
        });
    };
    return CIImage::imageWithTileRenderer(input->extent(), std::move(renderer));
}

// The largest distance from c to a point of the region.
double Reach(const QRect& region, QPointF c) {
    const double dx = std::max(std::abs(region.x() - c.x()), std::abs(region.x() + region.width() - c.x()));
    const double dy = std::max(std::abs(region.y() - c.y()), std::abs(region.y() + region.height() - c.y()));
    return std::hypot(dx, dy);
}

// CIKaleidoscope: with c = inputCenter, a = inputAngle and n = inputCount,
// the plane around c is cut into 2n wedges of w = π / n; the wedge from
// angle a to a + w is the mirror's piece. For p at distance ρ and angle θ
// from c, φ = (θ − a) mod 2w (in [0, 2w)), folded to 2w − φ when above w;
// the pixel takes the input at c + ρ·(cos(a + φ), sin(a + φ)). Mirroring p
// across the line through c at angle a, or at a + w, gives the same place,
// so the pattern has 2n-fold mirror symmetry. Defaults c = (150, 150),
// n = 6, a = 0; n limited to 1..64, a to ±1000, the centre to ±1e7. The
// output covers the input's extent.
CIFilterDefinition Kaleidoscope() {
    CIFilterDefinition d;
    d.name = QStringLiteral("CIKaleidoscope");
    d.categories = kTile;
    d.inputs = {{kCITileFiltersImage, CIValue::Kind::Image, CIValue()},
                {QStringLiteral("inputCount"), CIValue::Kind::Number, 6.0},
                {kCITileFiltersCenter, CIValue::Kind::Vector, CIVector::vectorWithXY(150, 150)},
                {kAngle, CIValue::Kind::Number, 0.0}};
    d.output = [](const CIFilterArguments& args) -> CIImageRef {
        const CIImageRef input = args.Image(kCITileFiltersImage);
        if (!input) return nullptr;
        const QPointF c = CIKernel::Place(args, kCITileFiltersCenter, CIKernel::kFarPlace, {150, 150});
        const double a = CIKernel::Number(args, kAngle, -1000, 1000, 0);
        const double w = std::numbers::pi / CIKernel::Number(args, QStringLiteral("inputCount"), 1, 64, 6);
        auto place = [c, a, w](double x, double y) {
            const double dx = x - c.x(), dy = y - c.y();
            const double rho = std::hypot(dx, dy);
            double phi = std::atan2(dy, dx) - a;
            phi -= 2 * w * std::floor(phi / (2 * w));
            if (phi > w) phi = 2 * w - phi;
            return QPointF(c.x() + rho * std::cos(a + phi), c.y() + rho * std::sin(a + phi));
        };
        auto needed = [c](const QRect& region) {
            const double r = Reach(region, c) + 2;
            return CIImage::IntegralRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
        };
        return RemappedImage(input, place, needed);
    };
    return CIKernel::ScalingWithImage(std::move(d), {kCITileFiltersCenter});
}

// Triangle coordinates of the tiling by equilateral triangles of side 1
// with the corners (0, 0), (1, 0) and (1/2, √3/2): d₁ = 2y/√3,
// d₂ = x − y/√3, d₃ = 1 − d₁ − d₂. The tiling's lines are where one of them
// is whole; the triangle is where all three are 0 or more.
const double kSqrt3 = std::sqrt(3.0);

// The place in the triangle that mirrors across the tiling's lines bring
// (x, y) to. First a translation of the mirror group moves the place into
// the cell spanned by (0, √3) and (3/2, √3/2) (each is two mirrors across
// parallel lines); then mirrors across the triangle's sides whose
// coordinate is negative (d' = −dᵢ for that side, the others gaining dᵢ)
// bring it in, in a few steps.
QPointF FoldIntoTriangle(double x, double y) {
    // (x, y) = α·(0, √3) + β·(3/2, √3/2): β = 2x/3, α = (y − β·√3/2)/√3.
    const double beta = 2 * x / 3;
    const double alpha = (y - beta * kSqrt3 / 2) / kSqrt3;
    const double fb = std::floor(beta), fa = std::floor(alpha);
    x -= fb * 1.5;
    y -= fa * kSqrt3 + fb * kSqrt3 / 2;
    std::array<double, 3> d{2 * y / kSqrt3, x - y / kSqrt3, 0};
    d[2] = 1 - d[0] - d[1];
    for (int step = 0; step < 32; ++step) {
        const auto low = std::min_element(d.begin(), d.end());
        if (*low >= 0) break;
        const double v = *low;
        for (double& other : d) other += v;
        *low = -v;
    }
    for (double& v : d) v = std::max(0.0, v);
    return {d[1] + d[0] / 2, d[0] * kSqrt3 / 2};
}

// CITriangleTile: with c = inputCenter, a = inputAngle and w = inputWidth,
// the base triangle has the corners c, c + w·(cos a, sin a) and
// c + w·(cos(a + 60°), sin(a + 60°)); the plane is tiled with its mirror
// images across their sides (each tile meets its neighbours seamlessly).
// The pixel whose centre is p takes the input at the place in the base
// triangle that p's tile mirrors to: q = c + w·R(a)·Fold(R(−a)·(p − c) / w),
// R turning counter-clockwise. The pattern repeats after 3w along the base
// side. Defaults c = (150, 150), a = 0, w = 100; w limited to 1..10000, a to
// ±1000, the centre to ±1e7. The output covers the input's extent.
CIFilterDefinition TriangleTile() {
    CIFilterDefinition d;
    d.name = QStringLiteral("CITriangleTile");
    d.categories = kTile;
    d.inputs = {{kCITileFiltersImage, CIValue::Kind::Image, CIValue()},
                {kCITileFiltersCenter, CIValue::Kind::Vector, CIVector::vectorWithXY(150, 150)},
                {kAngle, CIValue::Kind::Number, 0.0},
                {QStringLiteral("inputWidth"), CIValue::Kind::Number, 100.0}};
    d.output = [](const CIFilterArguments& args) -> CIImageRef {
        const CIImageRef input = args.Image(kCITileFiltersImage);
        if (!input) return nullptr;
        const QPointF c = CIKernel::Place(args, kCITileFiltersCenter, CIKernel::kFarPlace, {150, 150});
        const double a = CIKernel::Number(args, kAngle, -1000, 1000, 0);
        const double w = CIKernel::Number(args, QStringLiteral("inputWidth"), 1, 10000, 100);
        const double cs = std::cos(a), sn = std::sin(a);
        auto place = [c, w, cs, sn](double x, double y) {
            const double dx = (x - c.x()) / w, dy = (y - c.y()) / w;
            const QPointF f = FoldIntoTriangle(cs * dx + sn * dy, -sn * dx + cs * dy);
            return QPointF(c.x() + w * (cs * f.x() - sn * f.y()), c.y() + w * (sn * f.x() + cs * f.y()));
        };
        // Every place lies in the base triangle.
        const QPointF b(c.x() + w * cs, c.y() + w * sn);
        const QPointF t(c.x() + w * std::cos(a + std::numbers::pi / 3), c.y() + w * std::sin(a + std::numbers::pi / 3));
        const QRect triangle = CIImage::IntegralRect(QRectF(QPointF(std::min({c.x(), b.x(), t.x()}), std::min({c.y(), b.y(), t.y()})),
                                                            QPointF(std::max({c.x(), b.x(), t.x()}), std::max({c.y(), b.y(), t.y()}))))
                                   .adjusted(-2, -2, 2, 2);
        return RemappedImage(input, place, [triangle](const QRect&) { return triangle; });
    };
    return CIKernel::ScalingWithImage(std::move(d), {kCITileFiltersCenter, QStringLiteral("inputWidth")});
}

} // namespace

std::vector<CIFilterDefinition> TileFilterDefinitions() { return {Kaleidoscope(), TriangleTile()}; }

} // namespace kavio::CocoaLibMod
