#include "platform/imaging/CILineBlur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kavio::CocoaLibMod::CIKernel {

namespace {

// Four channels (blue, green, red, alpha) of one pixel or of a sum of them.
using LineLanes32 = uint32_t __attribute__((vector_size(16)));
using LineLanesF = float __attribute__((vector_size(16)));
using LineLanesI = int32_t __attribute__((vector_size(16)));
using LineBytes = uint8_t __attribute__((vector_size(4)));

inline LineLanes32 LineSpread(uint32_t p) {
    LineBytes b;
    std::memcpy(&b, &p, sizeof b);
    return __builtin_convertvector(b, LineLanes32);
}

// The line in the axes of its kernel: u the axis it runs closer to, v the
// other; m the change of v per pixel of u.
struct LineAxes {
    bool transposed = false; // u is y, v is x
    double m = 0;
    int whole = 0;          // F: the taps −F..F of weight 1
    uint32_t endWeight = 0; // the weight of the taps ±(F + 1), in 1/256
    int64_t total256 = 256; // the weights' sum, in 1/256
};

LineAxes AxesOf(const BlurLine& line) {
    LineAxes axes;
    const double r = std::max(0.0, line.radius);
    const double c = std::cos(line.angle), s = std::sin(line.angle);
    axes.transposed = std::abs(s) > std::abs(c);
    const double along = axes.transposed ? s : c, across = axes.transposed ? c : s;
    const double reach = r * std::abs(along);
    axes.m = r > 0 ? across / along : 0.0;
    // A slope of a billionth of a pixel is none (cos π/2 is not quite 0).
    if (std::abs(axes.m) < 1e-9) axes.m = 0;
    axes.whole = int(std::floor(reach));
    axes.endWeight = uint32_t(std::lround((reach - axes.whole) * 256));
    if (axes.endWeight == 256) ++axes.whole, axes.endWeight = 0;
    axes.total256 = 256 * (2 * int64_t(axes.whole) + 1) + 2 * int64_t(axes.endWeight);
    return axes;
}

// Reading the input and writing the output by (u, v).
class LineIO {
public:
    LineIO(const Sampler& source, const QRect& region, QImage& into, bool transposed)
        : source_(source), region_(region), transposed_(transposed), bits_(into.bits()),
          bytesPerLine_(into.bytesPerLine()) {
        const QRect area = source.Area();
        // The places read straight from the source's rows: (u, v) and
        // (u, v + 1) both inside.
        if (!area.isEmpty()) {
            inU0_ = transposed ? area.top() : area.left(), inU1_ = transposed ? area.bottom() : area.right();
            inV0_ = transposed ? area.left() : area.top(), inV1_ = transposed ? area.right() : area.bottom();
        }
    }

    uint32_t In(int u, int v) const { return transposed_ ? source_.At(v, u) : source_.At(u, v); }
    // The pixels (u, v) and (u, v + 1) spread over lanes, weighed 256 − w
    // and w.
    [[gnu::always_inline]] LineLanes32 Across(int u, int v, uint32_t w) const {
        uint32_t p0, p1;
        if (u >= inU0_ && u <= inU1_ && v >= inV0_ && v < inV1_) {
            if (transposed_) {
                const uint32_t* row = source_.Row(u) + (v - inV0_);
                p0 = row[0], p1 = row[1];
            } else {
                p0 = source_.Row(v)[u - inU0_], p1 = source_.Row(v + 1)[u - inU0_];
            }
        } else {
            p0 = In(u, v), p1 = In(u, v + 1);
        }
        return LineSpread(p0) * (256 - w) + LineSpread(p1) * w;
    }
    uint32_t& Out(int u, int v) {
        const int x = transposed_ ? v : u, y = transposed_ ? u : v;
        return reinterpret_cast<uint32_t*>(bits_ + bytesPerLine_ * (region_.y() + region_.height() - 1 - y))[x - region_.x()];
    }
    // The region's range along u and v.
    int U0() const { return transposed_ ? region_.top() : region_.left(); }
    int U1() const { return transposed_ ? region_.bottom() : region_.right(); }
    int V0() const { return transposed_ ? region_.left() : region_.top(); }
    int V1() const { return transposed_ ? region_.right() : region_.bottom(); }

private:
    const Sampler& source_;
    QRect region_;
    bool transposed_;
    uchar* bits_;
    qsizetype bytesPerLine_;
    int inU0_ = 0, inU1_ = -1, inV0_ = 0, inV1_ = -1;
};

// The channels `sum` · scale as a pixel, each rounded and limited to 0..255
// and to the alpha (the sums are never negative).
[[gnu::always_inline]] inline uint32_t LinePack(LineLanesF sum, float scale) {
    const LineLanesI v = __builtin_convertvector(sum * scale + 0.5f, LineLanesI);
    const int alpha = std::min(v[3], 255);
    uint32_t out = uint32_t(alpha) << 24;
    for (int c = 0; c < 3; ++c) out |= uint32_t(std::min(v[c], alpha)) << (8 * c);
    return out;
}

// The running sums along one row of taps: g holds the taps' values from
// u = first − F − 1 on; calls emit(u, H) for u = first..last with H the
// weighted sum of the taps around u (in 1/256 of the weights). The sum of
// the whole taps is kept exactly, so H does not depend on where the row
// began.
template <class Emit>
void RunLine(const LineLanes32* g, int first, int last, const LineAxes& axes, Emit&& emit) {
    const int F = axes.whole;
    // g[j] is the tap at u = first − F − 1 + j.
    auto at = [&](int u) -> const LineLanes32& { return g[size_t(u - first + F + 1)]; };
    LineLanes32 sum = {0, 0, 0, 0};
    for (int k = -F; k <= F; ++k) sum += at(first + k);
    const uint32_t endWeight = axes.endWeight;
    for (int u = first; u <= last; ++u) {
        LineLanesF h = __builtin_convertvector(sum, LineLanesF) * 256.0f;
        if (endWeight) h += __builtin_convertvector((at(u - F - 1) + at(u + F + 1)) * endWeight, LineLanesF);
        emit(u, h);
        sum += at(u + F + 1) - at(u - F);
    }
}

// A line along an axis: whole pixels only.
void StraightLines(LineIO& io, const LineAxes& axes) {
    const int F = axes.whole, u0 = io.U0(), u1 = io.U1();
    std::vector<LineLanes32> g(size_t(u1 - u0 + 2 * F + 3));
    const float scale = float(1.0 / double(axes.total256));
    for (int v = io.V0(); v <= io.V1(); ++v) {
        for (int u = u0 - F - 1, j = 0; u <= u1 + F + 1; ++u, ++j) g[size_t(j)] = LineSpread(io.In(u, v));
        RunLine(g.data(), u0, u1, axes, [&](int u, const LineLanesF& h) { io.Out(u, v) = LinePack(h, scale); });
    }
}

// A slanting line: running sums along the parallel lines through whole pixel
// rows of v (line R meets the column u at v = R + u·m), each output pixel
// mixed from the lines below and above its own.
void SlantingLines(LineIO& io, const LineAxes& axes) {
    const int F = axes.whole, u0 = io.U0(), u1 = io.U1(), v0 = io.V0(), v1 = io.V1();
    const double m = axes.m;
    // Pixel (u, v) lies between lines a(u) + v and a(u) + v + 1, the share
    // phi(u) / 256 of the way up.
    const size_t width = size_t(u1 - u0 + 1);
    std::vector<int> a(width);
    std::vector<float> phi(width);
    for (int u = u0; u <= u1; ++u) {
        const double place = -u * m;
        const double low = std::floor(place);
        a[size_t(u - u0)] = int(low);
        phi[size_t(u - u0)] = float(std::lround((place - low) * 256));
    }
    // Line R crosses column u between the pixels R + cross(u) and the one
    // above, weight(u) / 256 of the way up (for every R alike: R is whole).
    const int tapsFrom = u0 - F - 1;
    const size_t taps = width + size_t(2 * F + 2);
    std::vector<int> cross(taps);
    std::vector<uint32_t> weight(taps);
    for (size_t j = 0; j < taps; ++j) {
        const double place = double(tapsFrom + int(j)) * m;
        const double low = std::floor(place);
        uint32_t w = uint32_t(std::lround((place - low) * 256));
        cross[j] = int(low);
        if (w == 256) ++cross[j], w = 0;
        weight[j] = w;
    }
    const auto [lowest, highest] = std::minmax_element(a.begin(), a.end());
    std::vector<LineLanesF> below(width);
    std::vector<LineLanes32> g(taps);
    const float scale = float(1.0 / (65536.0 * double(axes.total256)));
    for (int R = *lowest + v0; R <= *highest + v1 + 1; ++R) {
        // The columns that need line R: R − v1 − 1 ≤ a(u) ≤ R − v0; a runs
        // one way, so they are consecutive.
        int first = -1, last = -2;
        if (m > 0) {
            // a falls as u grows.
            first = int(std::partition_point(a.begin(), a.end(), [&](int x) { return x > R - v0; }) - a.begin());
            last = int(std::partition_point(a.begin(), a.end(), [&](int x) { return x >= R - v1 - 1; }) - a.begin()) - 1;
        } else {
            first = int(std::partition_point(a.begin(), a.end(), [&](int x) { return x < R - v1 - 1; }) - a.begin());
            last = int(std::partition_point(a.begin(), a.end(), [&](int x) { return x <= R - v0; }) - a.begin()) - 1;
        }
        if (first > last) continue;
        first += u0, last += u0;
        // The taps of line R, each the input interpolated between the two
        // pixels of v around the line.
        const int j0 = first - F - 1 - tapsFrom, j1 = last + F + 1 - tapsFrom;
        for (int j = j0; j <= j1; ++j)
            g[size_t(j - j0)] = io.Across(tapsFrom + j, R + cross[size_t(j)], weight[size_t(j)]);
        RunLine(g.data(), first, last, axes, [&](int u, const LineLanesF& h) {
            const size_t i = size_t(u - u0);
            const int v = R - a[i] - 1; // the pixel whose line below is R − 1
            if (v >= v0 && v <= v1) {
                const float up = phi[i];
                io.Out(u, v) = LinePack(below[i] * (256.0f - up) + h * up, scale);
            }
            below[i] = h;
        });
    }
}

} // namespace

void LineBlurTile(const Sampler& source, const QRect& region, QImage& into, const BlurLine& line) {
    if (region.isEmpty()) return;
    const LineAxes axes = AxesOf(line);
    LineIO io(source, region, into, axes.transposed);
    if (axes.m == 0)
        StraightLines(io, axes);
    else
        SlantingLines(io, axes);
}

} // namespace kavio::CocoaLibMod::CIKernel
