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
#include <vector>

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

// The last pixel from x on (at most x1) whose centre lies in the same cell
// as x's: worked out from the cell's edge, then checked as CellIndex puts
// the pixels near it.
int LastInCell(int x, int x1, double origin, double size) {
    const int64_t cell = CellIndex(x + 0.5, origin, size);
    int last = std::clamp(int(std::ceil(origin + double(cell + 1) * size - 0.5)) - 1, x, x1);
    while (last < x1 && CellIndex(last + 1.5, origin, size) == cell) ++last;
    while (last > x && CellIndex(last + 0.5, origin, size) != cell) --last;
    return last;
}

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
            // The input column of each of the tile's columns, worked out once
            // (as AtPlace floors the place); each row then reads its
            // pixels from them, whatever the cells' size.
            thread_local std::vector<int> columns;
            columns.resize(size_t(region.width()));
            for (int i = 0; i < region.width(); ++i)
                columns[size_t(i)] = int(std::floor(cellCentre(region.left() + i + 0.5, c.x())));
            for (int row = 0; row < region.height(); ++row) {
                auto* out = reinterpret_cast<uint32_t*>(into.scanLine(row));
                const int y = int(std::floor(cellCentre(region.y() + region.height() - 1 - row + 0.5, c.y())));
                for (int i = 0; i < region.width(); ++i) out[i] = source.At(columns[size_t(i)], y);
            }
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
// pixel centres fall in, each point with the input's colour there. For each
// cell a pixel centre falls in, the points that can be nearest to some
// place of that cell are listed once (those no farther from the cell than
// its own point is from the cell's farthest corner: the own point is at
// least that near to every place of the cell); the pixels of the cell then
// search only those, in the order of the whole search (rows j upwards, then
// i rightwards), which gives the same point.
class CellPoints {
public:
    CellPoints(const QRect& region, QPointF origin, double size, double low, double span, int reach,
               const Sampler& source)
        : origin_(origin), size_(size), reach_(reach), store_(Store()), x_(store_.x), y_(store_.y),
          colours_(store_.colours), listed_(store_.listed), candidates_(store_.candidates) {
        i0_ = CellIndex(region.x() + 0.5, origin.x(), size) - reach;
        j0_ = CellIndex(region.y() + 0.5, origin.y(), size) - reach;
        cols_ = int(CellIndex(region.right() + 0.5, origin.x(), size) + reach - i0_ + 1);
        rows_ = int(CellIndex(region.bottom() + 0.5, origin.y(), size) + reach - j0_ + 1);
        const size_t cells = size_t(cols_) * size_t(rows_);
        x_.resize(cells), y_.resize(cells), colours_.resize(cells);
        size_t k = 0;
        for (int64_t j = j0_; j < j0_ + rows_; ++j)
            for (int64_t i = i0_; i < i0_ + cols_; ++i, ++k) {
                const QPointF p = JitteredPoint(i, j, origin, size, low, span);
                x_[k] = p.x(), y_[k] = p.y();
                colours_[k] = source.AtPlace(p.x(), p.y());
            }
        listed_.clear();
        candidates_.clear();
    }
    CellPoints(const CellPoints&) = delete;
    CellPoints& operator=(const CellPoints&) = delete;

    // Cells of at most this many pixels a side are searched pixel by pixel:
    // listing a cell's candidates costs more than its few pixels' searches.
    static constexpr double kListFrom = 6.0;

    // As FillRow, for small cells: each pixel searches the cells next to its
    // own first, and the farther ones only when no point of those is nearer
    // than the farther cells' edge (then none of theirs can be nearest).
    void FillRowSmall(double y, int x0, int x1, uint32_t* out, double dotRadius2) {
        const int cj = int(CellIndex(y, origin_.y(), size_) - j0_);
        const int near = std::min(1, reach_);
        const double below = y - (origin_.y() + double(j0_ + cj - near) * size_);
        const double above = origin_.y() + double(j0_ + cj + near + 1) * size_ - y;
        for (int x = x0; x <= x1; ++x) {
            const double xc = x + 0.5;
            const int ci = int(CellIndex(xc, origin_.x(), size_) - i0_);
            int best = -1;
            double best2 = std::numeric_limits<double>::infinity();
            auto search = [&](int j0, int j1, int i0, int i1) {
                for (int j = j0; j <= j1; ++j) {
                    const size_t row = size_t(j) * size_t(cols_);
                    for (int i = i0; i <= i1; ++i) {
                        const size_t k = row + size_t(i);
                        const double dx = x_[k] - xc, dy = y_[k] - y, d2 = dx * dx + dy * dy;
                        if (d2 < best2) best = int(k), best2 = d2;
                    }
                }
            };
            search(cj - near, cj + near, ci - near, ci + near);
            if (near < reach_) {
                const double left = xc - (origin_.x() + double(i0_ + ci - near) * size_);
                const double right = origin_.x() + double(i0_ + ci + near + 1) * size_ - xc;
                const double edge = std::min({left, right, below, above});
                if (!(best2 < edge * edge * (1 - 1e-9))) {
                    // In the order of the whole search, for the same point on a tie.
                    best = -1, best2 = std::numeric_limits<double>::infinity();
                    search(cj - reach_, cj + reach_, ci - reach_, ci + reach_);
                }
            }
            out[x - x0] = dotRadius2 >= 0 && best2 > dotRadius2 ? 0xffffffffu : colours_[size_t(best)];
        }
    }

    // Writes the pixels x0..x1 of the row whose centres lie at height y
    // (out[0] is pixel x0): each the colour of the nearest of the points
    // within `reach` cells of the cell holding its centre (the first found on
    // a tie, rows j upwards, then i rightwards); with `dotRadius2`, white
    // where that point lies farther than its root. Along a row a point stays
    // the nearest until another overtakes it, which happens where their
    // distances cross: the pixels before that are written without a search.
    void FillRow(double y, int x0, int x1, uint32_t* out, double dotRadius2) {
        if (listed_.empty()) listed_.assign(size_t(cols_) * size_t(rows_), -1);
        const int cj = int(CellIndex(y, origin_.y(), size_) - j0_);
        int x = x0;
        while (x <= x1) {
            const int64_t cell = CellIndex(x + 0.5, origin_.x(), size_);
            const int last = LastInCell(x, x1, origin_.x(), size_);
            const int ci = int(cell - i0_);
            const size_t index = size_t(cj) * size_t(cols_) + size_t(ci);
            if (listed_[index] < 0) List(ci, cj, index);
            const int* list = candidates_.data() + listed_[index];
            while (x <= last) {
                const double xc = x + 0.5;
                int best = -1;
                double best2 = std::numeric_limits<double>::infinity();
                for (int n = 1; n <= list[0]; ++n) {
                    const size_t k = size_t(list[n]);
                    const double dx = x_[k] - xc, dy = y_[k] - y, d2 = dx * dx + dy * dy;
                    if (d2 < best2) best = list[n], best2 = d2;
                }
                // Where the first other point to the right of it overtakes it.
                double until = std::numeric_limits<double>::infinity();
                const size_t b = size_t(best);
                for (int n = 1; n <= list[0]; ++n) {
                    const size_t k = size_t(list[n]);
                    const double ahead = x_[k] - x_[b];
                    if (k == b || !(ahead > 0)) continue;
                    const double dx = x_[k] - xc, dy = y_[k] - y, d2 = dx * dx + dy * dy;
                    // Short of the crossing by more than its rounding can move it.
                    const double margin = 1e-9 + (d2 + best2) * 1e-12 / ahead;
                    until = std::min(until, xc + (d2 - best2) / (2 * ahead) - margin);
                }
                const uint32_t colour = colours_[b];
                const double by = y_[b] - y;
                for (double place = xc; x <= last && (place == xc || place < until); place = ++x + 0.5) {
                    const double bx = x_[b] - place;
                    out[x - x0] = dotRadius2 >= 0 && bx * bx + by * by > dotRadius2 ? 0xffffffffu : colour;
                }
            }
        }
    }

private:
    // Lists the candidates of cell (ci, cj): their count, then the
    // candidates, from listed_[cell] on in candidates_.
    void List(int ci, int cj, size_t cell) {
        const double x0 = origin_.x() + double(i0_ + ci) * size_, x1 = x0 + size_;
        const double y0 = origin_.y() + double(j0_ + cj) * size_, y1 = y0 + size_;
        // A pixel centre may fall in the cell by rounding while just outside
        // it: the cell grows by a hair.
        const double hair = 1e-6 * size_;
        auto far2 = [&](double px, double py) {
            const double dx = std::max(px - (x0 - hair), (x1 + hair) - px), dy = std::max(py - (y0 - hair), (y1 + hair) - py);
            return dx * dx + dy * dy;
        };
        auto near2 = [&](double px, double py) {
            const double dx = std::max({0.0, (x0 - hair) - px, px - (x1 + hair)});
            const double dy = std::max({0.0, (y0 - hair) - py, py - (y1 + hair)});
            return dx * dx + dy * dy;
        };
        const size_t own = cell;
        const double bound = far2(x_[own], y_[own]) * (1 + 1e-9);
        const int at = int(candidates_.size());
        candidates_.push_back(0);
        int count = 0;
        for (int j = cj - reach_; j <= cj + reach_; ++j)
            for (int i = ci - reach_; i <= ci + reach_; ++i) {
                const size_t k = size_t(j) * size_t(cols_) + size_t(i);
                if (near2(x_[k], y_[k]) <= bound) candidates_.push_back(int(k)), ++count;
            }
        candidates_[size_t(at)] = count;
        listed_[cell] = at;
    }

    // The tables, kept by each thread from tile to tile, so that frame after
    // frame reuses their memory. A tile takes them once its input is
    // rendered (an input that is itself a cell filter has done with them).
    struct Tables {
        std::vector<double> x, y;
        std::vector<uint32_t> colours;
        std::vector<int> listed, candidates;
    };
    static Tables& Store() {
        thread_local Tables tables;
        return tables;
    }

    QPointF origin_;
    double size_;
    int reach_;
    int64_t i0_ = 0, j0_ = 0;
    int cols_ = 0, rows_ = 0;
    Tables& store_;
    std::vector<double>& x_;
    std::vector<double>& y_;
    std::vector<uint32_t>& colours_;
    // Per cell: where its list starts in candidates_, −1 until listed.
    std::vector<int>& listed_;
    std::vector<int>& candidates_;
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
            CellPoints points(region, c, size, s.low, s.span, s.reach, source);
            const bool small = size <= CellPoints::kListFrom;
            for (int row = 0; row < region.height(); ++row) {
                const double y = region.y() + region.height() - 1 - row + 0.5;
                auto* out = reinterpret_cast<uint32_t*>(into.scanLine(row));
                if (small)
                    points.FillRowSmall(y, region.left(), region.right(), out, s.dots ? r * r : -1);
                else
                    points.FillRow(y, region.left(), region.right(), out, s.dots ? r * r : -1);
            }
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
