// The transition filters: a picture ("inputImage") turning into another
// ("inputTargetImage") while "inputTime" runs from 0 to 1.
#include "platform/imaging/CIBuiltInFilters.h"
#include "platform/imaging/CIKernels.h"
#include "platform/imaging/CISampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kavio::CocoaLibMod {

namespace {

const QString kCITransitionFiltersImage = QStringLiteral("inputImage");
const QString kTarget = QStringLiteral("inputTargetImage");
const QString kTime = QStringLiteral("inputTime");
const QString kCITransitionFiltersCenter = QStringLiteral("inputCenter");
const QString kCITransitionFiltersAngle = QStringLiteral("inputAngle");
const QString kCITransitionFiltersRadius = QStringLiteral("inputRadius");
const QString kExtent = QStringLiteral("inputExtent");
const QStringList kTransition{QStringLiteral("CICategoryTransition"), QStringLiteral("CICategoryVideo"),
                              QStringLiteral("CICategoryStillImage"), QStringLiteral("CICategoryBuiltIn")};

// An image's rows over a tile's region: read in place from an image made of
// pixels that covers the region, else rendered once for the tile. Frames of
// pictures so read both pictures without a copy.
class TargetRows {
public:
    TargetRows(const CIImage& target, const QRect& region) : rows_(CIKernel::BitmapRowsOf(target, region)) {
        if (!rows_) copy_ = target.RenderRegion(region);
    }
    // The row of the region counted from its top edge.
    const uint32_t* Row(int row) const {
        if (rows_) return rows_.Row(row);
        return reinterpret_cast<const uint32_t*>(copy_.constScanLine(row));
    }

private:
    CIKernel::BitmapRows rows_;
    QImage copy_;
};

// (1 − w)·p + w·q per premultiplied component, w in 1/256 steps (0 gives p,
// 256 gives q), rounded.
inline uint32_t Mix256(uint32_t p, uint32_t q, uint32_t w) {
    // Two components at a time, each in its own 16-bit lane.
    const uint32_t v = 256 - w;
    const uint32_t rb = (((p & 0x00ff00ffu) * v + (q & 0x00ff00ffu) * w + 0x00800080u) >> 8) & 0x00ff00ffu;
    const uint32_t ag = ((((p >> 8) & 0x00ff00ffu) * v + ((q >> 8) & 0x00ff00ffu) * w + 0x00800080u)) & 0xff00ff00u;
    return rb | ag;
}

// Mix256 over `count` pixels: out[i] from a[i] and b[i], sixteen
// components at a time in 16-bit lanes (the same values, rounded the same
// way).
void MixRow256(const uint32_t* a, const uint32_t* b, uint32_t* out, int count, uint32_t w) {
    using Bytes = uint8_t __attribute__((vector_size(16)));
    using Lanes = uint16_t __attribute__((vector_size(32)));
    const uint16_t toB = uint16_t(w), toA = uint16_t(256 - w);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        Bytes pa, pb;
        std::memcpy(&pa, a + i, sizeof pa);
        std::memcpy(&pb, b + i, sizeof pb);
        const Lanes mixed = (__builtin_convertvector(pa, Lanes) * toA + __builtin_convertvector(pb, Lanes) * toB + 128) >> 8;
        const Bytes o = __builtin_convertvector(mixed, Bytes);
        std::memcpy(out + i, &o, sizeof o);
    }
    for (; i < count; ++i) out[i] = Mix256(a[i], b[i], w);
}

// Mix256(a[i], b, w[i]) over `count` pixels (weights 0..256), four at a
// time in 16-bit lanes (the same values, rounded the same way).
void MixRowWeighted(const uint32_t* a, uint32_t b, const uint32_t* w, uint32_t* out, int count) {
    using Bytes = uint8_t __attribute__((vector_size(16)));
    using Lanes = uint16_t __attribute__((vector_size(32)));
    using Four = uint16_t __attribute__((vector_size(8)));
    Bytes bb;
    for (int i = 0; i < 4; ++i) std::memcpy(reinterpret_cast<char*>(&bb) + 4 * i, &b, 4);
    const Lanes lb = __builtin_convertvector(bb, Lanes);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        Bytes pa;
        std::memcpy(&pa, a + i, sizeof pa);
        const Four four = {uint16_t(w[i]), uint16_t(w[i + 1]), uint16_t(w[i + 2]), uint16_t(w[i + 3])};
        const Lanes toB = __builtin_shufflevector(four, four, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
        const Lanes mixed = (__builtin_convertvector(pa, Lanes) * (256 - toB) + lb * toB + 128) >> 8;
        const Bytes o = __builtin_convertvector(mixed, Bytes);
        std::memcpy(out + i, &o, sizeof o);
    }
    for (; i < count; ++i) out[i] = Mix256(a[i], b, w[i]);
}

// a over b, premultiplied.
inline uint32_t Over(uint32_t a, uint32_t b) {
    const uint32_t alpha = a >> 24;
    if (alpha == 255 || b == 0) return a;
    if (alpha == 0) return b;
    const uint32_t v = 255 - alpha;
    auto part = [v](uint32_t x) { return (x * v + 128 + ((x * v + 128) >> 8)) >> 8; };
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= std::min<uint32_t>(255, ((a >> shift) & 0xff) + part((b >> shift) & 0xff)) << shift;
    return out;
}

// The first column after `from` and before `end` whose index(column)
// differs from index(from), else `end`; index must be monotone over the
// columns [from, end). `guess` (any number) is where the change is expected:
// the search gallops out from it, so a good guess costs a few calls.
template <class Index>
int RunEnd(int from, int end, double guess, const Index& index) {
    if (end - from < 2) return end;
    const int64_t first = index(from);
    auto differs = [&](int col) { return index(col) != first; };
    // differs(lo) is false; differs(hi) is true or hi is the end.
    int lo = from, hi = end;
    if (!(guess >= from + 1)) guess = from + 1; // also NaN
    if (guess > end - 1) guess = end - 1;
    const int at = int(guess);
    if (differs(at)) {
        hi = at;
        for (int step = 1; hi - step > lo; step *= 2) {
            if (!differs(hi - step)) {
                lo = hi - step;
                break;
            }
            hi -= step;
        }
    } else {
        lo = at;
        for (int step = 1; lo + step < hi; step *= 2) {
            if (differs(lo + step)) {
                hi = lo + step;
                break;
            }
            lo += step;
        }
    }
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        (differs(mid) ? hi : lo) = mid;
    }
    return hi;
}

// The column after `col` where floor(value) is expected to change, for a
// value that moves by `slope` per column.
inline double NextStep(int col, double value, double slope) {
    const double below = value - std::floor(value);
    if (slope > 0) return col + (1 - below) / slope;
    if (slope < 0) return col + below / -slope;
    return std::numeric_limits<double>::infinity();
}

// CIDissolveTransition: out = (1 − t)·A + t·B on premultiplied components
// (alpha included), A the input and B the target at the same place, places
// outside either image counting as transparent; t = inputTime limited to
// 0..1 (times outside come from callers that run past the ends), in steps
// of 1/256 (a transition of two seconds draws fewer frames), each result
// rounded. The output covers both extents. Default
// t = 0. No output without both images.
CIFilterDefinition DissolveTransition() {
    CIFilterDefinition d;
    d.name = QStringLiteral("CIDissolveTransition");
    d.categories = kTransition;
    d.inputs = {{kCITransitionFiltersImage, CIValue::Kind::Image, CIValue()},
                {kTarget, CIValue::Kind::Image, CIValue()},
                {kTime, CIValue::Kind::Number, 0.0}};
    d.output = [](const CIFilterArguments& a) -> CIImageRef {
        const CIImageRef from = a.Image(kCITransitionFiltersImage);
        const CIImageRef to = a.Image(kTarget);
        if (!from || !to) return nullptr;
        const uint32_t w = uint32_t(std::lround(CIKernel::Number(a, kTime, 0, 1, 0) * 256));
        auto renderer = [from, to, w](const QRect& region, QImage& into) {
            if (w == 0) {
                from->RenderRegionInto(region, into);
                return;
            }
            const TargetRows source(*from, region), target(*to, region);
            for (int row = 0; row < region.height(); ++row)
                MixRow256(source.Row(row), target.Row(row), reinterpret_cast<uint32_t*>(into.scanLine(row)),
                          region.width(), w);
        };
        return CIImage::imageWithTileRenderer(from->extent().united(to->extent()), std::move(renderer));
    };
    return d;
}

// CIModTransition: the target shows through holes that open in the input.
// With c = inputCenter, a = inputAngle, r = inputRadius and k =
// inputCompression, a place p is first turned by −a about c: q = R(−a)(p − c).
// The plane is cut into rows of height h = 2r·r / k (k compresses the holes
// across the angle), each row shifted along it by 2r·J(j) (J = CellJitter, so
// rows do not line up), and each row into cells of width 2r. Within its cell,
// with (u, v) the offset of q from the cell's centre and v stretched by
// 2r / h, the place lies at d = |(u, v)| ≤ r·√2 from the hole's middle. The
// hole of cell (i, j) starts to open at s = 0.6·J(i, j) and has radius
// ρ = k_ij·(r·√2 + 1) with k_ij = (t − s) / (1 − s) limited to 0..1, t =
// inputTime limited to 0..1; the target is mixed in with weight ρ − d limited
// to 0..1 (in 1/256 steps, a soft rim of one unit). So at t = 0 every pixel is
// the input and at t = 1 every pixel the target, holes opening at different
// times between. Places outside either image count as transparent; the output
// covers both extents. Defaults c = (150, 150), a = 2, r = 150, k = 300; r
// limited to 1..10000, k to 1..100000, a to ±1000, the centre to ±1e7.
CIFilterDefinition ModTransition() {
    CIFilterDefinition d;
    d.name = QStringLiteral("CIModTransition");
    d.categories = kTransition;
    d.inputs = {{kCITransitionFiltersImage, CIValue::Kind::Image, CIValue()},
                {kTarget, CIValue::Kind::Image, CIValue()},
                {kCITransitionFiltersCenter, CIValue::Kind::Vector, CIVector::vectorWithXY(150, 150)},
                {kTime, CIValue::Kind::Number, 0.0},
                {kCITransitionFiltersAngle, CIValue::Kind::Number, 2.0},
                {kCITransitionFiltersRadius, CIValue::Kind::Number, 150.0},
                {QStringLiteral("inputCompression"), CIValue::Kind::Number, 300.0}};
    d.output = [](const CIFilterArguments& a) -> CIImageRef {
        const CIImageRef from = a.Image(kCITransitionFiltersImage);
        const CIImageRef to = a.Image(kTarget);
        if (!from || !to) return nullptr;
        const QPointF c = CIKernel::Place(a, kCITransitionFiltersCenter, CIKernel::kFarPlace, {150, 150});
        const double t = CIKernel::Number(a, kTime, 0, 1, 0);
        const double angle = CIKernel::Number(a, kCITransitionFiltersAngle, -1000, 1000, 2);
        const double r = CIKernel::Number(a, kCITransitionFiltersRadius, 1, 10000, 150);
        const double k = CIKernel::Number(a, QStringLiteral("inputCompression"), 1, 100000, 300);
        const double h = std::max(1e-3, 2 * r * r / k);
        const double ca = std::cos(angle), sa = std::sin(angle);
        auto renderer = [from, to, c, t, ca, sa, r, h](const QRect& region, QImage& into) {
            if (t <= 0) {
                from->RenderRegionInto(region, into);
                return;
            }
            const TargetRows source(*from, region), target(*to, region);
            const double width = 2 * r, stretch = 2 * r / h, full = r * std::sqrt(2.0) + 1;
            const double perWidth = 1 / width, perHeight = 1 / h;
            const int columns = region.width();
            const double dx0 = region.x() + 0.5 - c.x();
            // A row of the tile is cut into runs of one cell each (the row
            // and cell indices only grow or only shrink along it); a run
            // whose hole has not opened is the input, the others are worked
            // out pixel by pixel, a chunk of distances at a time.
            constexpr int kChunk = 64;
            double d2s[kChunk];
            for (int row = 0; row < region.height(); ++row) {
                auto* out = reinterpret_cast<uint32_t*>(into.scanLine(row));
                const uint32_t* a = source.Row(row);
                const uint32_t* b = target.Row(row);
                const double dy = region.y() + region.height() - 1 - row + 0.5 - c.y();
                const double ySin = dy * sa, yCos = dy * ca;
                auto qxAt = [&](int col) { return (dx0 + col) * ca + ySin; };
                auto qyAt = [&](int col) { return -(dx0 + col) * sa + yCos; };
                auto rowIndex = [&](int col) { return int64_t(std::floor(qyAt(col) * perHeight)); };
                for (int col = 0; col < columns;) {
                    const double rowValue = qyAt(col) * perHeight;
                    const double jf = std::floor(rowValue);
                    const auto j = int64_t(jf);
                    const int rowEnd = RunEnd(col, columns, NextStep(col, rowValue, -sa * perHeight), rowIndex);
                    const double shift = width * CIKernel::CellJitter(0, j, 2);
                    auto cellIndex = [&](int at) { return int64_t(std::floor((qxAt(at) - shift) * perWidth)); };
                    const double cv = (jf + 0.5) * h;
                    while (col < rowEnd) {
                        const double cellValue = (qxAt(col) - shift) * perWidth;
                        const double iF = std::floor(cellValue);
                        const auto i = int64_t(iF);
                        const int cellEnd = RunEnd(col, rowEnd, NextStep(col, cellValue, ca * perWidth), cellIndex);
                        const double s = 0.6 * CIKernel::CellJitter(i, j, 0);
                        const double rho = std::clamp((t - s) / (1 - s), 0.0, 1.0) * full;
                        if (rho <= 0) {
                            std::memcpy(out + col, a + col, size_t(cellEnd - col) * sizeof(uint32_t));
                            col = cellEnd;
                            continue;
                        }
                        const double cu = (iF + 0.5) * width;
                        const double inner = rho - 1, inner2 = inner * inner, rho2 = rho * rho;
                        for (; col < cellEnd; col += kChunk) {
                            for (int k = 0; k < kChunk; ++k) {
                                const double dx = dx0 + (col + k);
                                const double qx = dx * ca + ySin, qy = -dx * sa + yCos;
                                const double u = (qx - shift) - cu, v = (qy - cv) * stretch;
                                d2s[k] = u * u + v * v;
                            }
                            const int count = std::min(kChunk, cellEnd - col);
                            for (int k = 0; k < count; ++k) {
                                const double d2 = d2s[k];
                                const int at = col + k;
                                uint32_t pixel = a[at];
                                if (inner > 0 && d2 <= inner2)
                                    pixel = b[at];
                                else if (d2 < rho2)
                                    pixel = Mix256(pixel, b[at], uint32_t(std::clamp((rho - std::sqrt(d2)) * 256, 0.0, 256.0)));
                                out[at] = pixel;
                            }
                        }
                        col = cellEnd;
                    }
                }
            }
        };
        return CIImage::imageWithTileRenderer(from->extent().united(to->extent()), std::move(renderer));
    };
    return d;
}

// The extent input as a rectangle (x, y, width, height); a negative size
// counts as none.
QRectF ExtentOf(const CIFilterArguments& a) {
    const CIVector v = a.Vector(kExtent);
    auto limited = [](double x) { return std::isnan(x) ? 0.0 : std::clamp(x, -CIKernel::kFarPlace, CIKernel::kFarPlace); };
    const QRectF r(limited(v.X()), limited(v.Y()), std::max(0.0, limited(v.Z())), std::max(0.0, limited(v.W())));
    return r;
}

// The images' extents together with the extent input.
QRectF Field(const CIImage& from, const CIImage& to, const QRectF& extent) {
    QRectF field = from.extent().united(to.extent());
    if (extent.width() > 0 && extent.height() > 0) field = field.united(extent);
    return field;
}

// CIPageCurlTransition: the input is a page lying over the target that is
// lifted from one side, rolled over a cylinder of radius R = inputRadius and
// laid down again face down, until the target lies bare. With a =
// inputAngle, the page is lifted from the side the direction (cos a, sin a)
// points to; s(p) = p·(cos a, sin a) measures places along it. The page is
// the field F, the images' extents together with inputExtent; s runs over
// [s0, s1] on F. The fold line is at s = L, L = s1 + t·(s0 − R − 1 − s1) for
// t = inputTime limited to 0..1: on s1 at t = 0, beyond F's far side with the
// whole roll at t = 1. A page point at u = s − L > 0 past the line lies on
// the cylinder at angle θ = u / R (shown at L + R·sin θ) while θ ≤ π, face
// down on top beyond (shown at L − (u − πR)). What a place shows, from the
// top layer down: the back of the page (θ > π/2), the front of the cylinder
// (θ ≤ π/2, darkened by 0.35·(1 − cos θ)), then the input where s ≤ L or the
// target where s > L; each layer only where its page point lies in F, laid
// over the next with premultiplied "over". The back shows inputBacksideImage
// at the page point when one is set, else the input there lightened 70%
// towards white. inputShadingImage is accepted and not used (the cylinder is
// shaded by its angle). Samples are the pixel containing the page point. So
// t = 0 gives the input and t = 1 the target, pixel for pixel. The output
// covers both images' extents. Defaults: inputExtent (0, 0, 300, 300), a = 0,
// R = 100; R limited to 0.01..10000, a to ±1000.
CIFilterDefinition PageCurlTransition() {
    CIFilterDefinition d;
    d.name = QStringLiteral("CIPageCurlTransition");
    d.categories = kTransition;
    d.inputs = {{kCITransitionFiltersImage, CIValue::Kind::Image, CIValue()},
                {kTarget, CIValue::Kind::Image, CIValue()},
                {QStringLiteral("inputBacksideImage"), CIValue::Kind::Image, CIValue()},
                {QStringLiteral("inputShadingImage"), CIValue::Kind::Image, CIValue()},
                {kExtent, CIValue::Kind::Vector, CIVector::vectorWithXYZW(0, 0, 300, 300)},
                {kTime, CIValue::Kind::Number, 0.0},
                {kCITransitionFiltersAngle, CIValue::Kind::Number, 0.0},
                {kCITransitionFiltersRadius, CIValue::Kind::Number, 100.0}};
    d.output = [](const CIFilterArguments& a) -> CIImageRef {
        const CIImageRef from = a.Image(kCITransitionFiltersImage);
        const CIImageRef to = a.Image(kTarget);
        if (!from || !to) return nullptr;
        const CIImageRef back = a.Image(QStringLiteral("inputBacksideImage"));
        const double t = CIKernel::Number(a, kTime, 0, 1, 0);
        const double angle = CIKernel::Number(a, kCITransitionFiltersAngle, -1000, 1000, 0);
        const double radius = CIKernel::Number(a, kCITransitionFiltersRadius, 0.01, 10000, 100);
        const QRectF field = Field(*from, *to, ExtentOf(a));
        const double ca = std::cos(angle), sa = std::sin(angle);
        double s0 = std::numeric_limits<double>::infinity(), s1 = -s0;
        for (const QPointF& corner : {field.topLeft(), field.topRight(), field.bottomLeft(), field.bottomRight()}) {
            const double s = corner.x() * ca + corner.y() * sa;
            s0 = std::min(s0, s), s1 = std::max(s1, s);
        }
        const double fold = s1 + t * (s0 - radius - 1 - s1);
        auto renderer = [from, to, back, field, ca, sa, radius, fold, t](const QRect& region, QImage& into) {
            if (t <= 0) {
                from->RenderRegionInto(region, into);
                return;
            }
            const TargetRows source(*from, region), target(*to, region);
            // The page points of a tile may lie anywhere on the page.
            const QRect whole = CIImage::IntegralRect(field);
            const CIKernel::Sampler page(*from, whole);
            std::optional<CIKernel::Sampler> backside;
            if (back) backside.emplace(*back, whole);
            constexpr double kPi = 3.14159265358979323846;
            // The back of the page at pixel (ix, iy): inputBacksideImage, else
            // the page lightened 70% towards white.
            auto backAt = [&](int ix, int iy) -> uint32_t {
                if (backside) return backside->At(ix, iy);
                const uint32_t p = page.At(ix, iy);
                const uint32_t alpha = p >> 24;
                const uint32_t white = alpha * 0x010101u | (alpha << 24);
                return Mix256(p, white, 179);
            };
            // The front of the cylinder at pixel (ix, iy), darker as it turns
            // away.
            auto frontAt = [&](int ix, int iy, uint32_t shade) {
                const uint32_t p = page.At(ix, iy);
                return Mix256(p, p & 0xff000000u, shade);
            };
            const double left = field.left(), right = field.right(), low = field.top(), high = field.bottom();
            const double halfTurn = kPi * radius, edge = fold + radius;
            // A place at s shows the page point shift·(cos a, sin a) away from
            // it: on the flat page's back, or the cylinder's back and front.
            auto flatShift = [&](double s) { return fold + (fold - s + halfTurn) - s; };
            struct Curl {
                double back, front;
                uint32_t shade;
            };
            auto curlAt = [&](double s) {
                const double rise = std::asin(std::min(1.0, (s - fold) / radius));
                return Curl{fold + radius * (kPi - rise) - s, fold + radius * rise - s,
                            uint32_t(std::lround(0.35 * (1 - std::cos(rise)) * 256))};
            };
            const int columns = region.width();
            if (sa == 0) {
                // Angle 0 (the slideshow's): y·sin a is ±0, so s = x·cos a
                // and the page points' x depend on the column alone, and each
                // page point lies on its place's own row (y + shift·0 = y).
                // The columns are planned once for the tile, with the same
                // sums as below.
                struct Column {
                    int layer = 2; // the target bare (2), the cylinder over it (1), the page flat (0)
                    bool backIn = false, frontIn = false;
                    int backX = 0, frontX = 0;
                    uint32_t shade = 0;
                };
                std::vector<Column> plan(static_cast<size_t>(columns));
                for (int col = 0; col < columns; ++col) {
                    Column& c = plan[size_t(col)];
                    const double x = region.x() + col + 0.5;
                    const double s = x * ca;
                    if (s > edge) continue;
                    double backShift = flatShift(s);
                    c.layer = 0;
                    if (s > fold) {
                        const Curl curl = curlAt(s);
                        const double fx = x + curl.front * ca;
                        c.frontIn = fx >= left && fx < right, c.frontX = CIKernel::Sampler::PixelOf(fx);
                        c.shade = curl.shade, c.layer = 1;
                        backShift = curl.back;
                    }
                    const double bx = x + backShift * ca;
                    c.backIn = bx >= left && bx < right, c.backX = CIKernel::Sampler::PixelOf(bx);
                }
                for (int row = 0; row < region.height(); ++row) {
                    auto* out = reinterpret_cast<uint32_t*>(into.scanLine(row));
                    const uint32_t* flat = source.Row(row);
                    const uint32_t* in = target.Row(row);
                    const double y = region.y() + region.height() - 1 - row + 0.5;
                    const bool rowIn = y >= low && y < high;
                    const int iy = CIKernel::Sampler::PixelOf(y);
                    for (int col = 0; col < columns; ++col) {
                        const Column& c = plan[size_t(col)];
                        if (c.layer == 2) {
                            out[col] = in[col];
                        } else if (c.layer == 0) {
                            out[col] = rowIn && c.backIn ? Over(backAt(c.backX, iy), flat[col]) : flat[col];
                        } else {
                            const uint32_t top = rowIn && c.backIn ? backAt(c.backX, iy) : 0;
                            const uint32_t below = rowIn && c.frontIn ? Over(frontAt(c.frontX, iy, c.shade), in[col]) : in[col];
                            out[col] = Over(top, below);
                        }
                    }
                }
                return;
            }
            for (int row = 0; row < region.height(); ++row) {
                auto* out = reinterpret_cast<uint32_t*>(into.scanLine(row));
                const uint32_t* flat = source.Row(row);
                const uint32_t* in = target.Row(row);
                const double y = region.y() + region.height() - 1 - row + 0.5;
                for (int col = 0; col < columns; ++col) {
                    const double x = region.x() + col + 0.5;
                    const double s = x * ca + y * sa;
                    if (s > edge) {
                        out[col] = in[col];
                        continue;
                    }
                    // Whether the page point `shift` away lies in the field,
                    // and its pixel.
                    int ix = 0, iy = 0;
                    auto pagePoint = [&](double shift) {
                        const double px = x + shift * ca, py = y + shift * sa;
                        ix = CIKernel::Sampler::PixelOf(px), iy = CIKernel::Sampler::PixelOf(py);
                        return px >= left && px < right && py >= low && py < high;
                    };
                    uint32_t top = 0, below;
                    if (s <= fold) {
                        below = flat[col];
                        if (pagePoint(flatShift(s))) top = backAt(ix, iy);
                    } else {
                        below = in[col];
                        const Curl curl = curlAt(s);
                        if (pagePoint(curl.back)) top = backAt(ix, iy);
                        if (pagePoint(curl.front)) below = Over(frontAt(ix, iy, curl.shade), below);
                    }
                    out[col] = Over(top, below);
                }
            }
        };
        return CIImage::imageWithTileRenderer(from->extent().united(to->extent()), std::move(renderer));
    };
    return d;
}

// Two doubles, worked on together (SSE2 on x86-64): each lane gives
// exactly what the same operations give on one double.
using Pair = double __attribute__((vector_size(16)));
using PairMask = int64_t __attribute__((vector_size(16)));

inline Pair SquareRoot(Pair v) {
#if defined(__SSE2__)
    return _mm_sqrt_pd(v);
#else
    return Pair{std::sqrt(v[0]), std::sqrt(v[1])};
#endif
}

// The angle of (x, y) from the x axis, in (−π, π], by a polynomial arc
// tangent (within 1e-5): the same on every thread. For two places on one
// row (one y), each lane as std::abs, std::min and std::max would give it,
// in two parts: ArcTan2Quarter gives the angle of (|x|, |y|) (0 for (0, 0)),
// ArcTan2Half the angle of (x, |y|) from it. (x, −y) has the angle's
// negative, so the caller sets the sign.
inline Pair ArcTan2Quarter(double ay, Pair x) {
    constexpr double kPi = 3.14159265358979323846;
    const Pair ax = Pair(PairMask(x) & std::numeric_limits<int64_t>::max());
    const Pair hi = ax < ay ? ay : ax, lo = ay < ax ? ay : ax;
    const Pair z = lo / (hi == 0 ? 1.0 : hi), z2 = z * z;
    const Pair r = z * (0.99997726 + z2 * (-0.33262347 + z2 * (0.19354346 + z2 * (-0.11643287 + z2 * (0.05265332 + z2 * -0.01172120)))));
    return hi == 0 ? 0.0 : (ay > ax ? kPi / 2 - r : r);
}
inline Pair ArcTan2Half(Pair quarter, Pair x) {
    constexpr double kPi = 3.14159265358979323846;
    return x < 0 ? kPi - quarter : quarter;
}

constexpr int kStriationSteps = 4096;

// CIFlashTransition: a flash of inputColor bursts from c = inputCenter,
// fills the field (the images' extents together with inputExtent) and fades
// into the target. With t = inputTime limited to 0..1 and f =
// inputFadeThreshold limited to 0..1, the flash grows while t < f and fades
// after. Growing, g = t / f: the core, of radius ρ = g·D (D the distance from
// c to the field's farthest corner, at least 1), is the colour; rays reach on
// to ρ·(1 + (m − 1)·σ·S(φ)^κ) along the direction φ from c, fading linearly
// to nothing at their ends, with m = inputMaxStriationRadius (limited to
// 1..10), σ = inputStriationStrength (0..3), κ = inputStriationContrast
// (0..5) and S(φ) = 0.5 + 0.3·cos 13φ + 0.2·sin 29φ (0..1), φ taken in 4096
// steps of a turn (rounded down); the core's rim is one pixel soft. The flash is laid over the input with its coverage as
// weight (1/256 steps). At g = 1 the core covers the field: the colour
// everywhere. Fading, h = (t − f) / (1 − f): out = (1 − h)·colour + h·target.
// So t = 0 gives the input and t = 1 the target, pixel for pixel.
// Premultiplied throughout; places outside either image count as
// transparent; the output covers both images' extents. Defaults c = (150,
// 150), inputExtent (0, 0, 300, 300), colour (1, 0.8, 0.6, 1), m = 2.58,
// σ = 0.5, κ = 1.375, f = 0.85; the centre limited to ±1e7.
CIFilterDefinition FlashTransition() {
    CIFilterDefinition d;
    d.name = QStringLiteral("CIFlashTransition");
    d.categories = kTransition;
    d.inputs = {{kCITransitionFiltersImage, CIValue::Kind::Image, CIValue()},
                {kTarget, CIValue::Kind::Image, CIValue()},
                {kCITransitionFiltersCenter, CIValue::Kind::Vector, CIVector::vectorWithXY(150, 150)},
                {kExtent, CIValue::Kind::Vector, CIVector::vectorWithXYZW(0, 0, 300, 300)},
                {QStringLiteral("inputColor"), CIValue::Kind::Color, CIColor::colorWithRedGreenBlue(1, 0.8f, 0.6f)},
                {kTime, CIValue::Kind::Number, 0.0},
                {QStringLiteral("inputMaxStriationRadius"), CIValue::Kind::Number, 2.58},
                {QStringLiteral("inputStriationStrength"), CIValue::Kind::Number, 0.5},
                {QStringLiteral("inputStriationContrast"), CIValue::Kind::Number, 1.375},
                {QStringLiteral("inputFadeThreshold"), CIValue::Kind::Number, 0.85}};
    d.output = [](const CIFilterArguments& a) -> CIImageRef {
        const CIImageRef from = a.Image(kCITransitionFiltersImage);
        const CIImageRef to = a.Image(kTarget);
        if (!from || !to) return nullptr;
        const QPointF c = CIKernel::Place(a, kCITransitionFiltersCenter, CIKernel::kFarPlace, {150, 150});
        const double t = CIKernel::Number(a, kTime, 0, 1, 0);
        const double f = CIKernel::Number(a, QStringLiteral("inputFadeThreshold"), 0, 1, 0.85);
        const double m = CIKernel::Number(a, QStringLiteral("inputMaxStriationRadius"), 1, 10, 2.58);
        const double sigma = CIKernel::Number(a, QStringLiteral("inputStriationStrength"), 0, 3, 0.5);
        const double kappa = CIKernel::Number(a, QStringLiteral("inputStriationContrast"), 0, 5, 1.375);
        const QColor q = a.Color(QStringLiteral("inputColor")).ToQColor();
        const uint32_t colour = qPremultiply(q.rgba());
        const QRectF field = Field(*from, *to, ExtentOf(a));
        double reach = 1;
        for (const QPointF& corner : {field.topLeft(), field.topRight(), field.bottomLeft(), field.bottomRight()})
            reach = std::max(reach, std::hypot(corner.x() - c.x(), corner.y() - c.y()));
        const bool growing = t < f;
        const double g = growing ? t / f : 0;
        const double rho = g * reach, rays = (m - 1) * sigma;
        const uint32_t fade = growing ? 0 : uint32_t(std::lround((f >= 1 ? 1 : (t - f) / (1 - f)) * 256));
        // S(φ)^κ for each step of the direction.
        auto striation = std::make_shared<std::vector<float>>(size_t(kStriationSteps));
        for (int k = 0; k < kStriationSteps; ++k) {
            const double phi = 2 * 3.14159265358979323846 * k / kStriationSteps;
            (*striation)[size_t(k)] = float(std::pow(std::clamp(0.5 + 0.3 * std::cos(13 * phi) + 0.2 * std::sin(29 * phi), 0.0, 1.0), kappa));
        }
        auto renderer = [from, to, c, t, growing, rho, rays, striation, colour, fade](const QRect& region, QImage& into) {
            if (t <= 0 || t >= 1) {
                (t <= 0 ? from : to)->RenderRegionInto(region, into);
                return;
            }
            if (!growing) {
                const TargetRows target(*to, region);
                for (int row = 0; row < region.height(); ++row) {
                    auto* out = reinterpret_cast<uint32_t*>(into.scanLine(row));
                    const uint32_t* in = target.Row(row);
                    for (int col = 0; col < region.width(); ++col) out[col] = Mix256(colour, in[col], fade);
                }
                return;
            }
            const TargetRows source(*from, region);
            const double longest = rho * (1 + rays), soft = rho + 0.5, solid = soft - 1;
            const double longest2 = std::max(longest * longest, soft * soft);
            const double solid2 = solid > 0 ? solid * solid : -1;
            constexpr double kPerTurn = kStriationSteps / (2 * 3.14159265358979323846);
            const std::vector<float>& lengths = *striation;
            const int columns = region.width();
            // The flash over the columns [from, to) of a row of the band
            // (between the core and the rays' reach), a chunk at a time: the
            // places' offsets, then their covers two at a time, then the mix.
            // Places mirrored about the centre have the same distance and
            // mirrored directions, exactly: the row at −dy (`mirror`, when
            // given) is done alongside, and so are the columns mirrored
            // about the centre when `across` (their mirror is column
            // `across` − col, on the other side of the centre).
            struct Row {
                const uint32_t* in;
                uint32_t* out;
            };
            constexpr int kChunk = 64;
            double dxs[kChunk], d2s[kChunk], covers[4][kChunk];
            uint32_t weights[kChunk];
            const int left = region.x();
            const double cx = c.x();
            // The cover of two places at `dist` along the directions `turn`
            // (steps of kPerTurn), with the core's cover `core`.
            auto rayCover = [&](Pair dist, Pair turn, Pair core) {
                const Pair around = turn < 0 ? turn + kStriationSteps : turn;
                const Pair length = {lengths[size_t(std::min(kStriationSteps - 1, int(around[0])))],
                                     lengths[size_t(std::min(kStriationSteps - 1, int(around[1])))]};
                const Pair end = rho * (1 + rays * length);
                const PairMask reached = (core < 1) & (dist > 0) & (end > rho) & (dist < end);
                // Inside ρ (the core's soft rim) a ray covers fully, no more.
                Pair ray = 1 - (dist - rho) / (reached ? end - rho : 1.0);
                ray = ray < 1.0 ? ray : 1.0;
                return reached ? (core < ray ? ray : core) : core;
            };
            // covers[set][0..count) as weights (reversed: for the mirrored
            // columns), mixed into the row from `col` on.
            auto mix = [&](int set, int count, bool reversed, const Row& row, int col) {
                for (int k = 0; k < count; ++k) {
                    // lround(cover · 256); cover lies in 0..1.
                    const double w = covers[set][k];
                    const auto whole = int64_t(w);
                    weights[reversed ? count - 1 - k : k] = uint32_t(whole + (w - whole >= 0.5 ? 1 : 0));
                }
                MixRowWeighted(row.in + col, colour, weights, row.out + col, count);
            };
            auto band = [&](int from, int to, double dy, double dy2, Row row, Row mirror, int across) {
                for (int col = from; col < to; col += kChunk) {
                    for (int k = 0; k < kChunk; ++k) {
                        const double dx = left + (col + k) + 0.5 - cx;
                        dxs[k] = dx, d2s[k] = dx * dx + dy2;
                    }
                    const int count = std::min(kChunk, to - col);
                    for (int k = 0; k < count; k += 2) {
                        const Pair dist = SquareRoot(Pair{d2s[k], d2s[k + 1]});
                        Pair core = soft - dist;
                        core = core < 0.0 ? 0.0 : (1.0 < core ? 1.0 : core);
                        Pair cover[4] = {core, core, core, core};
                        if (rays > 0) {
                            const Pair x = {dxs[k], dxs[k + 1]};
                            const Pair quarter = ArcTan2Quarter(std::abs(dy), x);
                            // Sets: this row, the mirrored row, then the same
                            // two in the mirrored columns.
                            const Pair half = ArcTan2Half(quarter, x);
                            const Pair turn = (dy < 0 ? -half : half) * kPerTurn;
                            cover[0] = rayCover(dist, turn, core);
                            if (mirror.in) cover[1] = rayCover(dist, -turn, core);
                            if (across >= 0) {
                                const Pair otherHalf = ArcTan2Half(quarter, -x);
                                const Pair otherTurn = (dy < 0 ? -otherHalf : otherHalf) * kPerTurn;
                                cover[2] = rayCover(dist, otherTurn, core);
                                if (mirror.in) cover[3] = rayCover(dist, -otherTurn, core);
                            }
                        }
                        for (int set = 0; set < 4; ++set) {
                            const Pair w = cover[set] * 256;
                            covers[set][k] = w[0], covers[set][k + 1] = w[1];
                        }
                    }
                    mix(0, count, false, row, col);
                    if (mirror.in) mix(1, count, false, mirror, col);
                    if (across >= 0) {
                        const int mirrored = across - (col + count - 1);
                        mix(2, count, true, row, mirrored);
                        if (mirror.in) mix(3, count, true, mirror, mirrored);
                    }
                }
            };
            // The first column in [from, to) where `holds` (false, then true
            // along the columns) is true, else `to`.
            auto firstWhere = [](int from, int to, const auto& holds) {
                while (from < to) {
                    const int mid = from + (to - from) / 2;
                    if (holds(mid))
                        to = mid;
                    else
                        from = mid + 1;
                }
                return from;
            };
            // Rows pair up about the centre when it lies on a pixel's edge or
            // centre: row y + 0.5 − cy and its mirror are exact negatives.
            const double twice = 2 * c.y();
            const bool paired = twice == std::floor(twice) && std::abs(twice) < (1 << 30);
            const int top = region.y() + region.height() - 1;
            // Columns pair up the same way: column col and across − col.
            const double twiceX = 2 * c.x();
            const int across = twiceX == std::floor(twiceX) && std::abs(twiceX) < (1 << 30) ? int(twiceX) - 1 - 2 * region.x() : -1;
            auto mirrorOf = [&](int row) {
                if (!paired) return -1;
                const int mirror = top - (int(twice) - 1 - (top - row));
                return mirror >= 0 && mirror < region.height() && mirror != row ? mirror : -1;
            };
            for (int row = 0; row < region.height(); ++row) {
                const double dy = top - row + 0.5 - c.y();
                const int mirrorRow = mirrorOf(row);
                // The lower row of a pair is done with the upper.
                if (mirrorRow >= 0 && dy < 0) continue;
                const double dy2 = dy * dy;
                const Row own{source.Row(row), reinterpret_cast<uint32_t*>(into.scanLine(row))};
                Row mirror{nullptr, nullptr};
                if (mirrorRow >= 0) mirror = {source.Row(mirrorRow), reinterpret_cast<uint32_t*>(into.scanLine(mirrorRow))};
                // Along the row the offset grows, so d² shrinks up to the
                // column nearest the centre and grows after it: the row is the
                // input, the band, the core, the band and the input again,
                // some of them empty.
                auto dxAt = [&](int col) { return region.x() + col + 0.5 - c.x(); };
                auto d2At = [&](int col) {
                    const double dx = dxAt(col);
                    return dx * dx + dy2;
                };
                const int middle = firstWhere(0, columns, [&](int col) { return dxAt(col) >= 0; });
                const int bandIn = firstWhere(0, middle, [&](int col) { return d2At(col) < longest2; });
                const int coreIn = firstWhere(bandIn, middle, [&](int col) { return d2At(col) <= solid2; });
                const int coreOut = firstWhere(middle, columns, [&](int col) { return d2At(col) > solid2; });
                const int bandOut = firstWhere(coreOut, columns, [&](int col) { return d2At(col) >= longest2; });
                for (const Row& r : {own, mirror}) {
                    if (!r.in) continue;
                    std::memcpy(r.out, r.in, size_t(bandIn) * sizeof(uint32_t));
                    std::fill(r.out + coreIn, r.out + coreOut, colour);
                    std::memcpy(r.out + bandOut, r.in + bandOut, size_t(columns - bandOut) * sizeof(uint32_t));
                }
                // The left band's columns whose mirrors lie in the row (in
                // the right band, by the same d²) take those along.
                int pairedFrom = coreIn, pairedTo = coreIn;
                if (across >= 0) {
                    pairedFrom = std::clamp(across - (columns - 1), bandIn, coreIn);
                    pairedTo = std::clamp(across + 1, pairedFrom, coreIn);
                }
                band(bandIn, pairedFrom, dy, dy2, own, mirror, -1);
                band(pairedFrom, pairedTo, dy, dy2, own, mirror, across);
                band(pairedTo, coreIn, dy, dy2, own, mirror, -1);
                // The right band but for those mirrors.
                const int mirroredFrom = pairedTo > pairedFrom ? across - (pairedTo - 1) : coreOut;
                const int mirroredTo = pairedTo > pairedFrom ? across - pairedFrom + 1 : coreOut;
                band(coreOut, std::max(coreOut, mirroredFrom), dy, dy2, own, mirror, -1);
                band(std::max(coreOut, mirroredTo), bandOut, dy, dy2, own, mirror, -1);
            }
        };
        return CIImage::imageWithTileRenderer(from->extent().united(to->extent()), std::move(renderer));
    };
    return d;
}

} // namespace

std::vector<CIFilterDefinition> TransitionFilterDefinitions() {
    return {DissolveTransition(), ModTransition(), PageCurlTransition(), FlashTransition()};
}

} // namespace kavio::CocoaLibMod
