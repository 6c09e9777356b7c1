// The cell filters: the plane is cut into square cells on a grid anchored at
// "inputCenter", and each output pixel takes the colour of the input at one
// point of a cell (the pixel containing that point; points outside the input
// take its nearest edge pixel, so cells at the edges have colour too).
// Cell points that are not cell centres come from CIKernel::CellJitter of the
// cell's coordinates, so the pattern is the same on every run, tiling and
// thread count. Cell sizes, radii and the centre are lengths and places: they
// scale with the picture, and the pattern with them.
#include "platform/imaging/CIBuiltInFilters.h"
#include "platform/imaging/CIKernels.h"
#include "platform/imaging/CISampler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kavio::CocoaLibMod {

namespace {

using CIKernel::Edge;
using CIKernel::Sampler;

const QString kImage = QStringLiteral("inputImage");
const QString kCenter = QStringLiteral("inputCenter");
const QString kRadius = QStringLiteral("inputRadius");
const QStringList kStylize{QStringLiteral("CICategoryStylize"), QStringLiteral("CICategoryVideo"),
                           QStringLiteral("CICategoryStillImage"), QStringLiteral("CICategoryBuiltIn")};

CIFilterDefinition CellFilter(const QString& name, std::vector<CIFilterInput> numbers) {
    CIFilterDefinition d;
    d.name = name;
    d.categories = kStylize;
    d.inputs = {{kImage, CIValue::Kind::Image, CIValue()},
                {kCenter, CIValue::Kind::Vector, CIVector::vectorWithXY(150, 150)}};
    for (CIFilterInput& n : numbers) d.inputs.push_back(std::move(n));
    return d;
}

QPointF Center(const CIFilterArguments& a) { return CIKernel::Place(a, kCenter, CIKernel::kFarPlace, {150, 150}); }

// The index of the cell of side `size` (anchored at `origin`) holding v.
int64_t CellIndex(double v, double origin, double size) { return int64_t(std::floor((v - origin) / size)); }

// CIPixellate: cells of side s = inputScale centred on c + (i·s, j·s) for
// c = inputCenter; the pixel whose centre is p belongs to the cell
// i = floor((p.x − c.x) / s + 0.5), j likewise, and every pixel of a cell is
// the input pixel containing the cell's centre. Defaults c = (150, 150),
// s = 8; s limited to 1..10000, the centre to ±1e7. The output covers the
// input's extent.
CIFilterDefinition Pixellate() {
    CIFilterDefinition d = CellFilter(QStringLiteral("CIPixellate"),
                                      {{QStringLiteral("inputScale"), CIValue::Kind::Number, 8.0}});
    d.output = [](const CIFilterArguments& a) -> CIImageRef {
        const CIImageRef input = a.Image(kImage);
        if (!input) return nullptr;
        const QPointF c = Center(a);
        const double s = CIKernel::Number(a, QStringLiteral("inputScale"), 1, 10000, 8);
        auto cellCentre = [s](double v, double origin) {
            return origin + double(CellIndex(v, origin - s / 2, s)) * s;
        };
        auto renderer = [input, c, cellCentre](const QRect& region, QImage& into) {
            // The cells' centres of the tile lie within its region grown by s / 2.
            const QRectF centres(QPointF(cellCentre(region.x() + 0.5, c.x()), cellCentre(region.y() + 0.5, c.y())),
                                 QPointF(cellCentre(region.right() + 0.5, c.x()), cellCentre(region.bottom() + 0.5, c.y())));
            const Sampler source(*input, CIImage::IntegralRect(centres).adjusted(-1, -1, 1, 1), Edge::Clamp);
            CIKernel::ForEachPlace(region, into, [&](double x, double y) {
                return source.AtPlace(cellCentre(x, c.x()), cellCentre(y, c.y()));
            });
        };
        return CIImage::imageWithTileRenderer(input->extent(), std::move(renderer));
    };
    return CIKernel::ScalingWithImage(std::move(d), {QStringLiteral("inputScale"), kCenter});
}

// The point of cell (i, j) of side `size` anchored at `origin`: the cell's
// lower-left corner plus (low + span·CellJitter(i, j, 0), low +
// span·CellJitter(i, j, 1)) cell sides.
QPointF JitteredPoint(int64_t i, int64_t j, QPointF origin, double size, double low, double span) {
    return {origin.x() + (double(i) + low + span * CIKernel::CellJitter(i, j, 0)) * size,
            origin.y() + (double(j) + low + span * CIKernel::CellJitter(i, j, 1)) * size};
}

// The points of the cells that the pixels of one tile search, worked out
// once per tile: the cells within `reach` cells of any cell the tile's
// pixel centres fall in.
class CellPoints {
public:
    struct Nearest {
        QPointF point;
        double distance2 = std::numeric_limits<double>::infinity();
    };

    CellPoints(const QRect& region, QPointF origin, double size, double low, double span, int reach)
        : origin_(origin), size_(size), reach_(reach) {
        i0_ = CellIndex(region.x() + 0.5, origin.x(), size) - reach;
        j0_ = CellIndex(region.y() + 0.5, origin.y(), size) - reach;
        cols_ = int(CellIndex(region.right() + 0.5, origin.x(), size) + reach - i0_ + 1);
        rows_ = int(CellIndex(region.bottom() + 0.5, origin.y(), size) + reach - j0_ + 1);
        points_.reserve(size_t(cols_) * size_t(rows_));
        for (int64_t j = j0_; j < j0_ + rows_; ++j)
            for (int64_t i = i0_; i < i0_ + cols_; ++i) points_.push_back(JitteredPoint(i, j, origin, size, low, span));
    }

    // The nearest of the points within `reach` cells of the cell holding
    // (x, y), a pixel centre of the tile (the first found on a tie, rows j
    // upwards, then i rightwards), and its squared distance.
    Nearest Find(double x, double y) const {
        const int ci = int(CellIndex(x, origin_.x(), size_) - i0_);
        const int cj = int(CellIndex(y, origin_.y(), size_) - j0_);
        Nearest best;
        for (int j = cj - reach_; j <= cj + reach_; ++j) {
            const QPointF* row = points_.data() + size_t(j) * size_t(cols_);
            for (int i = ci - reach_; i <= ci + reach_; ++i) {
                const double dx = row[i].x() - x, dy = row[i].y() - y, d2 = dx * dx + dy * dy;
                if (d2 < best.distance2) best = {row[i], d2};
            }
        }
        return best;
    }

private:
    QPointF origin_;
    double size_;
    int reach_;
    int64_t i0_ = 0, j0_ = 0;
    int cols_ = 0, rows_ = 0;
    std::vector<QPointF> points_;
};

// How a scattered-cell filter places its points: cells of side
// `cellsPerRadius`·r, each point between `low` and `low + span` cell sides
// from its cell's lower-left corner, searched within `reach` cells; with
// `dots`, only points within r of a pixel colour it (white elsewhere).
struct Scatter {
    double cellsPerRadius;
    double low, span;
    int reach;
    bool dots;
};

CIFilterDefinition ScatteredCells(const QString& name, Scatter s) {
    CIFilterDefinition d = CellFilter(name, {{kRadius, CIValue::Kind::Number, 20.0}});
    d.output = [s](const CIFilterArguments& a) -> CIImageRef {
        const CIImageRef input = a.Image(kImage);
        if (!input) return nullptr;
        const QPointF c = Center(a);
        const double r = CIKernel::Number(a, kRadius, 1, 1000, 20);
        auto renderer = [input, c, r, s](const QRect& region, QImage& into) {
            const double size = s.cellsPerRadius * r;
            // The points searched lie within reach + 1 cells of a pixel.
            const int grow = int(std::ceil((s.reach + 1) * size)) + 1;
            const Sampler source(*input, region.adjusted(-grow, -grow, grow, grow), Edge::Clamp);
            const CellPoints points(region, c, size, s.low, s.span, s.reach);
            CIKernel::ForEachPlace(region, into, [&](double x, double y) -> uint32_t {
                const CellPoints::Nearest n = points.Find(x, y);
                if (s.dots && n.distance2 > r * r) return 0xffffffffu;
                return source.AtPlace(n.point.x(), n.point.y());
            });
        };
        return CIImage::imageWithTileRenderer(input->extent(), std::move(renderer));
    };
    return CIKernel::ScalingWithImage(std::move(d), {kRadius, kCenter});
}

// CICrystallize: cells of side r = inputRadius anchored at c = inputCenter
// (cell (i, j) covers [c.x + i·r, c.x + (i + 1)·r) × [c.y + j·r, ...)), one
// point in each at c + ((i + J₀)·r, (j + J₁)·r) with Jₖ = CellJitter(i, j, k);
// the pixel whose centre is p is the input pixel containing the point
// nearest to p (a Voronoi pattern of crystals). The nearest point always
// lies within two cells of p's cell (one within r·√2 is in p's own cell;
// cells three away are at least 2r away), so 5 × 5 cells are searched.
// Defaults c = (150, 150), r = 20; r limited to 1..1000, the centre to
// ±1e7. The output covers the input's extent.
CIFilterDefinition Crystallize() { return ScatteredCells(QStringLiteral("CICrystallize"), {1, 0, 1, 2, false}); }

// CIPointillize: dots of radius r = inputRadius on a white ground. Cells of
// side 2r anchored at c = inputCenter hold one dot each, centred at
// c + ((i + 0.25 + 0.5·J₀)·2r, (j + 0.25 + 0.5·J₁)·2r) (Jₖ = CellJitter(i, j,
// k)), coloured as the input pixel containing that centre. The pixel whose
// centre is p takes the colour of the nearest dot centre within r of p
// (p on a dot's rim counts), or opaque white when there is none. A dot
// reaching p lies in p's cell or a neighbour (two cells away a centre is at
// least 1.5r away), so 3 × 3 cells are searched. Defaults c = (150, 150),
// r = 20; r limited to 1..1000, the centre to ±1e7. The output covers the
// input's extent.
CIFilterDefinition Pointillize() { return ScatteredCells(QStringLiteral("CIPointillize"), {2, 0.25, 0.5, 1, true}); }

} // namespace

std::vector<CIFilterDefinition> CellFilterDefinitions() { return {Pixellate(), Crystallize(), Pointillize()}; }

} // namespace kavio::CocoaLibMod
