#include "platform/imaging/CILineBlur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kavio::CocoaLibMod::CIKernel {

namespace {

// Four channels (blue, green, red, alpha) of one pixel or of a sum of them.
using LineLanes32 = uint32_t __attribute__((vector_size(16)));
using LineLanes64 = int64_t __attribute__((vector_size(32)));
using LineLanesD = double __attribute__((vector_size(32)));

inline LineLanes32 LineSpread(uint32_t p) { return LineLanes32{p & 0xffu, (p >> 8) & 0xffu, (p >> 16) & 0xffu, p >> 24}; }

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
        : source_(source), region_(region), into_(into), transposed_(transposed) {}

    uint32_t In(int u, int v) const { return transposed_ ? source_.At(v, u) : source_.At(u, v); }
    uint32_t& Out(int u, int v) {
        const int x = transposed_ ? v : u, y = transposed_ ? u : v;
        return reinterpret_cast<uint32_t*>(into_.scanLine(region_.y() + region_.height() - 1 - y))[x - region_.x()];
    }
    // The region's range along u and v.
    int U0() const { return transposed_ ? region_.top() : region_.left(); }
    int U1() const { return transposed_ ? region_.bottom() : region_.right(); }
    int V0() const { return transposed_ ? region_.left() : region_.top(); }
    int V1() const { return transposed_ ? region_.right() : region_.bottom(); }

private:
    const Sampler& source_;
    QRect region_;
    QImage& into_;
    bool transposed_;
};

// The channels `sum` · scale as a pixel, each rounded and limited to 0..255
// and to the alpha.
inline uint32_t LinePack(LineLanes64 sum, double scale) {
    const LineLanesD v = __builtin_convertvector(sum, LineLanesD) * scale + 0.5;
    const int alpha = std::clamp(int(v[3]), 0, 255);
    uint32_t out = uint32_t(alpha) << 24;
    for (int c = 0; c < 3; ++c) out |= uint32_t(std::clamp(int(v[c]), 0, alpha)) << (8 * c);
    return out;
}

// The running sums along one row of taps: g holds the taps' values from
// u = first − F − 1 on; calls emit(u, H) for u = first..last with H the
// weighted sum of the taps around u (in 1/256 of the weights).
template <class Emit>
void RunLine(const std::vector<LineLanes32>& g, int first, int last, const LineAxes& axes, Emit&& emit) {
    const int F = axes.whole;
    // g[j] is the tap at u = first − F − 1 + j.
    auto at = [&](int u) -> const LineLanes32& { return g[size_t(u - first + F + 1)]; };
    LineLanes32 sum = {0, 0, 0, 0};
    for (int k = -F; k <= F; ++k) sum += at(first + k);
    const LineLanes64 end = {axes.endWeight, axes.endWeight, axes.endWeight, axes.endWeight};
    for (int u = first; u <= last; ++u) {
        LineLanes64 h = __builtin_convertvector(sum, LineLanes64) * 256;
        if (axes.endWeight) h += end * __builtin_convertvector(at(u - F - 1) + at(u + F + 1), LineLanes64);
        emit(u, h);
        sum += at(u + F + 1) - at(u - F);
    }
}

// A line along an axis: whole pixels only.
void StraightLines(LineIO& io, const LineAxes& axes) {
    const int F = axes.whole, u0 = io.U0(), u1 = io.U1();
    std::vector<LineLanes32> g(size_t(u1 - u0 + 2 * F + 3));
    const double scale = 1.0 / double(axes.total256);
    for (int v = io.V0(); v <= io.V1(); ++v) {
        for (int u = u0 - F - 1, j = 0; u <= u1 + F + 1; ++u, ++j) g[size_t(j)] = LineSpread(io.In(u, v));
        RunLine(g, u0, u1, axes, [&](int u, const LineLanes64& h) { io.Out(u, v) = LinePack(h, scale); });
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
    std::vector<uint32_t> phi(width);
    for (int u = u0; u <= u1; ++u) {
        const double place = -u * m;
        const double low = std::floor(place);
        a[size_t(u - u0)] = int(low);
        phi[size_t(u - u0)] = uint32_t(std::lround((place - low) * 256));
    }
    const auto [lowest, highest] = std::minmax_element(a.begin(), a.end());
    std::vector<LineLanes64> below(width);
    std::vector<LineLanes32> g(width + size_t(2 * F + 2));
    const double scale = 1.0 / (65536.0 * double(axes.total256));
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
        for (int u = first - F - 1, j = 0; u <= last + F + 1; ++u, ++j) {
            const double place = R + u * m;
            const double low = std::floor(place);
            const uint32_t w = uint32_t(std::lround((place - low) * 256));
            const int v = int(low);
            g[size_t(j)] = LineSpread(io.In(u, v)) * (256 - w) + LineSpread(io.In(u, v + 1)) * w;
        }
        RunLine(g, first, last, axes, [&](int u, const LineLanes64& h) {
            const size_t i = size_t(u - u0);
            const int v = R - a[i] - 1; // the pixel whose line below is R − 1
            if (v >= v0 && v <= v1) {
                const int64_t up = phi[i];
                io.Out(u, v) = LinePack(below[i] * (256 - up) + h * up, scale);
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
