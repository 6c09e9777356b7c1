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
#include <cstring>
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

// Four float lanes, for the first look at the points around a pixel.
using Floats = float __attribute__((vector_size(16)));
using Ints = int32_t __attribute__((vector_size(16)));

Floats Load(const float* from) {
    Floats v;
    std::memcpy(&v, from, sizeof v);
    return v;
}
Ints LoadInts(const uint32_t* from) {
    Ints v;
    std::memcpy(&v, from, sizeof v);
    return v;
}
// Bit k set where lane k is true (−1).
unsigned Mask(Ints lanes) {
#if defined(__SSE__)
    Floats f;
    std::memcpy(&f, &lanes, sizeof f);
    return unsigned(__builtin_ia32_movmskps(f));
#else
    Ints bits = lanes & Ints{1, 2, 4, 8};
    bits |= __builtin_shufflevector(bits, bits, 2, 3, 0, 1);
    bits |= __builtin_shufflevector(bits, bits, 1, 0, 3, 2);
    return unsigned(bits[0]);
#endif
}
void Put(float* to, Floats v) { std::memcpy(to, &v, sizeof v); }
Floats Min(Floats a, Floats b) { return a < b ? a : b; }

// The points of the cells that the pixels of one tile search, each with the
// input's colour there: the rows of cells are worked out as the tile's rows
// of pixels come to need them (those within `reach` cells of the row's
// cell, one column more on the right) and kept in a ring of a few rows, so
// that they stay in the cache while the rows of pixels use them.
//
// The pattern is defined in doubles: each pixel takes the point whose
// squared distance dx·dx + dy·dy is the least, the first in the order of
// the search (rows j upwards, then i rightwards) on a tie. A pixel first
// looks at the twelve points of the rows next to its cell's and its own
// (j − 1 .. j + 1) and the columns i − 1 .. i + 2 in float lanes, on
// offsets within a few cells (so the floats' error stays below a tenth of
// kSlack of a cell side squared). Where one point is nearer than every
// other by more than that slack, and, with a reach of 2, nearer than the
// edge of the cells looked at (no point beyond it can then be as near), it
// is the point the doubles give. Otherwise (a near tie, or a far point: a
// few pixels in ten thousand) the doubles decide: among the lanes within
// the slack of the least, or over the whole reach.
class CellPoints {
public:
    CellPoints(const QRect& region, QPointF origin, double size, double low, double span, int reach,
               const Sampler& source)
        : origin_(origin), size_(size), low_(low), span_(span), reach_(reach), left_(region.left()),
          source_(source), store_(Store()) {
        Tables& t = store_;
        i0_ = CellIndex(region.x() + 0.5, origin.x(), size) - reach;
        j0_ = CellIndex(region.y() + 0.5, origin.y(), size) - reach;
        // One column more on the right: the lanes read columns i − 1 .. i + 2.
        cols_ = int(CellIndex(region.right() + 0.5, origin.x(), size) + reach - i0_ + 2);
        const size_t cells = kRing * size_t(cols_);
        t.x.resize(cells), t.y.resize(cells), t.u.resize(cells), t.colours.resize(cells);
        t.v.resize(cells + 4); // rows are read four at a time
        std::fill(std::begin(held_), std::end(held_), -1);
        // Each pixel column's cell, its place within it and, with a reach of
        // 2, its squared distance to the nearer side of the three cells
        // around it (less the slack).
        const int width = region.width();
        t.column.resize(size_t(width)), t.within.resize(size_t(width)), t.side2.resize(size_t(width));
        const float side = float(size), slack = kSlack * side * side;
        for (int n = 0; n < width; ++n) {
            const double xc = left_ + n + 0.5;
            const int64_t cell = CellIndex(xc, origin.x(), size);
            const float f = float(xc - (origin.x() + double(cell) * size));
            const float edge = std::min(side + f, 2 * side - f);
            t.column[size_t(n)] = int(cell - i0_), t.within[size_t(n)] = f;
            t.side2[size_t(n)] = reach > 1 ? edge * edge - 3 * slack : std::numeric_limits<float>::infinity();
        }
        t.dy2.resize(3 * size_t(cols_) + 4);
    }
    CellPoints(const CellPoints&) = delete;
    CellPoints& operator=(const CellPoints&) = delete;

    // Writes the pixels x0..x1 of the row whose centres lie at height y
    // (out[0] is pixel x0, x0 at least the tile's left): each the colour of
    // the nearest point within `reach` cells of the cell holding its centre;
    // with `dotRadius2`, white where that point lies farther than its root.
    void FillRow(double y, int x0, int x1, uint32_t* out, double dotRadius2) {
        // Runs of pixels with one nearest point are worth finding in cells
        // of a dozen pixels a side and more.
        const bool runs = size_ >= kRunsFrom;
        if (dotRadius2 >= 0)
            runs ? Fill<true, true>(y, x0, x1, out, dotRadius2) : Fill<true, false>(y, x0, x1, out, dotRadius2);
        else
            runs ? Fill<false, true>(y, x0, x1, out, dotRadius2) : Fill<false, false>(y, x0, x1, out, dotRadius2);
    }

private:
    template <bool kDots, bool kRuns>
    void Fill(double y, int x0, int x1, uint32_t* out, double dotRadius2) {
        Tables& t = store_;
        const int cj = int(CellIndex(y, origin_.y(), size_) - j0_);
        for (int j = cj - reach_; j <= cj + reach_; ++j) Hold(j);
        const size_t cols = size_t(cols_);
        const size_t rows[3] = {Cell(cj - 1, 0), Cell(cj, 0), Cell(cj + 1, 0)};
        const float side = float(size_);
        const float g = float(y - (origin_.y() + double(j0_ + cj) * size_));
        // The squared heights over the row of the points of rows cj − 1 .. cj + 1.
        for (size_t row = 0; row < 3; ++row) {
            const float step = float(int(row) - 1) * side - g;
            const float* v = t.v.data() + rows[row];
            float* high = t.dy2.data() + row * cols;
            for (size_t k = 0; k < cols; k += 4) {
                const Floats dy = Load(v + k) + step;
                Put(high + k, dy * dy);
            }
        }
        const float below = std::min(side + g, 2 * side - g);
        const float slack = kSlack * side * side;
        // Beyond the cells looked at only with a reach of 2.
        const float ring = reach_ > 1 ? below * below - 3 * slack : std::numeric_limits<float>::infinity();
        const Floats steps = {-side, 0, side, 2 * side};
        const float* u0 = t.u.data() + rows[0] - 1;
        const float* u1 = t.u.data() + rows[1] - 1;
        const float* u2 = t.u.data() + rows[2] - 1;
        const float* dy2 = t.dy2.data() - 1;
        const uint32_t* c0 = t.colours.data() + rows[0] - 1;
        const uint32_t* c1 = t.colours.data() + rows[1] - 1;
        const uint32_t* c2 = t.colours.data() + rows[2] - 1;
        int x = x0;
        while (x <= x1) {
            const size_t n = size_t(x - left_);
            const int ci = t.column[n];
            const Floats offset = steps - t.within[n];
            const float* high = dy2 + ci;
            const Floats a0 = Load(u0 + ci) + offset, a1 = Load(u1 + ci) + offset, a2 = Load(u2 + ci) + offset;
            const Floats d0 = a0 * a0 + Load(high), d1 = a1 * a1 + Load(high + cols),
                         d2 = a2 * a2 + Load(high + 2 * cols);
            Floats least = Min(d0, Min(d1, d2));
            least = Min(least, __builtin_shufflevector(least, least, 2, 3, 0, 1));
            least = Min(least, __builtin_shufflevector(least, least, 1, 0, 3, 2));
            const Floats limit = least + slack;
            const unsigned near = Mask(d0 <= limit) | Mask(d1 <= limit) << 4 | Mask(d2 <= limit) << 8;
            const double xc = x + 0.5;
            const bool inside = least[0] < std::min(ring, t.side2[n]);
            if (!inside || (near & (near - 1)) != 0) {
                out[x - x0] = Colour<kDots>(Exact(inside, near, rows, ci, cj, xc, y), xc, y, dotRadius2);
                ++x;
                continue;
            }
            if (!kDots && !kRuns) {
                // One lane is near: its colour, picked in the lanes.
                const Ints c = (LoadInts(c0 + ci) & (d0 <= limit)) | (LoadInts(c1 + ci) & (d1 <= limit)) |
                               (LoadInts(c2 + ci) & (d2 <= limit));
                const Ints half = c | __builtin_shufflevector(c, c, 2, 3, 0, 1);
                out[x - x0] = uint32_t((half | __builtin_shufflevector(half, half, 1, 0, 3, 2))[0]);
                ++x;
                continue;
            }
            const int at = __builtin_ctz(near);
            const size_t best = rows[at >> 2] + size_t(ci - 1 + (at & 3));
            out[x - x0] = Colour<kDots>(best, xc, y, dotRadius2);
            ++x;
            if (!kRuns) continue;
            // The next pixels of the cell keep the point while every point to
            // the right of it stays farther by more than the slack: point k
            // gains 2·(aₖ − a) on it per pixel (a: the points' dx here).
            float dx[12];
            std::memcpy(dx, &a0, sizeof a0), std::memcpy(dx + 4, &a1, sizeof a1), std::memcpy(dx + 8, &a2, sizeof a2);
            const float a = dx[at], heightB = high[size_t(at >> 2) * cols + size_t(at & 3)];
            const Floats spare = least + slack;
            auto until = [&](Floats ak, Floats dk) {
                const Floats gain = 2 * (ak - a);
                const Floats positive = gain > 0 ? gain : Floats{1, 1, 1, 1};
                return gain > 0 ? (dk - spare) / positive : Floats{kFarRun, kFarRun, kFarRun, kFarRun};
            };
            Floats keep = Min(until(a0, d0), Min(until(a1, d1), until(a2, d2)));
            keep = Min(keep, __builtin_shufflevector(keep, keep, 2, 3, 0, 1));
            keep = Min(keep, __builtin_shufflevector(keep, keep, 1, 0, 3, 2));
            const float last = keep[0];
            for (float moved = 1; x <= x1 && moved < last; ++moved, ++x) {
                const size_t m = size_t(x - left_);
                const float ab = a - moved;
                if (t.column[m] != ci || !(ab * ab + heightB < std::min(ring, t.side2[m]))) break;
                out[x - x0] = Colour<kDots>(best, x + 0.5, y, dotRadius2);
            }
        }
    }

    // The floats' error in a squared distance within three cells stays
    // below 1e-5 of a cell side squared; the slack is ten times that.
    static constexpr float kSlack = 1e-4f;
    // Cells of at least this many pixels a side look for runs of pixels
    // with one nearest point (in smaller ones the runs are too short to pay
    // for the look: at radius 7.72 it cost a third more, at 13.5 it breaks
    // even, at 25 it saves a third).
    static constexpr double kRunsFrom = 12;
    // Farther than any run reaches: points that do not gain on the nearest.
    static constexpr float kFarRun = 1e30f;
    // Cells smaller than this many pixels ask for their rows of the input
    // before reading them.
    static constexpr double kPrefetchBelow = 4;
    // Rows of cells held: at least 2·reach + 1, a power of two.
    static constexpr size_t kRing = 8;

    // Where cell (i, j) of the tile (from i0_, j0_) is held.
    size_t Cell(int j, int i) const { return size_t(j) % kRing * size_t(cols_) + size_t(i); }

    // Works out row j of cells unless it is held.
    void Hold(int j) {
        if (held_[size_t(j) % kRing] == j) return;
        held_[size_t(j) % kRing] = j;
        Tables& t = store_;
        // Locals: the stores to the tables could otherwise alias them.
        const QPointF origin = origin_;
        const double size = size_, low = low_, span = span_;
        const int64_t cell = j0_ + j, i0 = i0_;
        const double bottom = origin.y() + double(cell) * size;
        const int cols = cols_;
        if (size < kPrefetchBelow) {
            // Small cells read every few pixels of a few rows, in no order
            // the processor foresees: ask for those rows first.
            const QRect& area = source_.Area();
            const int lowest = std::max(area.top(), Sampler::FloorToInt(bottom));
            const int highest = std::min(area.bottom(), Sampler::FloorToInt(bottom + size));
            for (int row = lowest; row <= highest; ++row) {
                const uint32_t* pixels = source_.Row(row);
                for (int px = 0; px < area.width(); px += 16) __builtin_prefetch(pixels + px);
            }
        }
        size_t k = Cell(j, 0);
        for (int i = 0; i < cols; ++i, ++k) {
            const QPointF p = JitteredPoint(i0 + i, cell, origin, size, low, span);
            t.x[k] = p.x(), t.y[k] = p.y();
            t.u[k] = float(p.x() - (origin.x() + double(i0 + i) * size));
            t.v[k] = float(p.y() - bottom);
            t.colours[k] = source_.AtPlace(p.x(), p.y());
        }
    }

    // The colour of point k for the pixel at (xc, y): with `dotRadius2`
    // white where the point lies farther than its root.
    template <bool kDots>
    uint32_t Colour(size_t k, double xc, double y, double dotRadius2) const {
        const Tables& t = store_;
        if (kDots) {
            const double dx = t.x[k] - xc, dy = t.y[k] - y;
            if (dx * dx + dy * dy > dotRadius2) return 0xffffffffu;
        }
        return t.colours[k];
    }

    // The nearest point in doubles where the floats leave it open: among
    // the lanes in `near` (rows cj − 1 .. cj + 1 at `rows`, columns
    // ci − 1 .. ci + 2, in the order of the search) when the least of them
    // is `inside` the cells around, else over the whole reach.
    size_t Exact(bool inside, unsigned near, const size_t rows[3], int ci, int cj, double xc, double y) const {
        const Tables& t = store_;
        size_t best = 0;
        double best2 = std::numeric_limits<double>::infinity();
        auto look = [&](size_t k) {
            const double dx = t.x[k] - xc, dy = t.y[k] - y, d2 = dx * dx + dy * dy;
            if (d2 < best2) best = k, best2 = d2;
        };
        if (!inside) {
            for (int j = cj - reach_; j <= cj + reach_; ++j)
                for (int i = ci - reach_; i <= ci + reach_; ++i) look(Cell(j, i));
        } else {
            for (unsigned rest = near; rest != 0; rest &= rest - 1) {
                const int at = __builtin_ctz(rest);
                look(rows[at >> 2] + size_t(ci - 1 + (at & 3)));
            }
        }
        return best;
    }

    // The tables, kept by each thread from tile to tile, so that frame after
    // frame reuses their memory. A tile takes them once its input is
    // rendered (an input that is itself a cell filter has done with them).
    struct Tables {
        // Per cell of the rows held: its point, the point's place in the
        // cell (floats within one cell side) and its colour.
        std::vector<double> x, y;
        std::vector<float> u, v;
        std::vector<uint32_t> colours;
        // Per pixel column of the tile: its cell, its place across the cell
        // and the squared distance to the nearer side of its three cells.
        std::vector<int> column;
        std::vector<float> within, side2;
        // Per row: the squared heights of the points of three rows of cells.
        std::vector<float> dy2;
    };
    static Tables& Store() {
        thread_local Tables tables;
        return tables;
    }

    QPointF origin_;
    double size_, low_, span_;
    int reach_;
    int left_;
    const Sampler& source_;
    int64_t i0_ = 0, j0_ = 0;
    int cols_ = 0;
    // The row of cells in each place of the ring, −1 for none.
    int held_[kRing];
    Tables& store_;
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
            // The point a pixel takes lies within √2 cells of it (its own
            // cell's point is that near), and a dot colours only pixels
            // within r (half a cell): the colours come from the tile grown by
            // 1.5 cells. The farther points searched are read too (clamped
            // to that area) but never taken.
            const int grow = int(std::ceil(1.5 * size)) + 2;
            const Sampler source(*input, region.adjusted(-grow, -grow, grow, grow), Edge::Clamp);
            CellPoints points(region, c, size, s.low, s.span, s.reach, source);
            for (int row = 0; row < region.height(); ++row) {
                const double y = region.y() + region.height() - 1 - row + 0.5;
                auto* out = reinterpret_cast<uint32_t*>(into.scanLine(row));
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
