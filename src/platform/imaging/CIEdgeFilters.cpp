// The edge family: edges in colour, the woodcut-like edge work, and noise
// reduction that smooths below a luminance threshold and sharpens above it.
// Their extents are the input's; they read the neighbours of the input's
// border pixels as copies of those pixels, so that the picture's border is
// not taken for an edge.
#include "platform/imaging/CIBuiltInFilters.h"
#include "platform/imaging/CIGaussian.h"
#include "platform/imaging/CIKernels.h"
#include "platform/imaging/CISampler.h"
#include "platform/imaging/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstring>

namespace kavio::CocoaLibMod {

namespace {

using CIKernel::Round8;

const QStringList kCIEdgeFiltersStylize{QStringLiteral("CICategoryStylize"), QStringLiteral("CICategoryVideo"),
                           QStringLiteral("CICategoryStillImage"), QStringLiteral("CICategoryBuiltIn")};
const QStringList kNoise{QStringLiteral("CICategoryNoiseReduction"), QStringLiteral("CICategoryVideo"),
                         QStringLiteral("CICategoryStillImage"), QStringLiteral("CICategoryBuiltIn")};

// Rec. 709 luma weights, as the colour filters use them.
constexpr float kLuma[3] = {0.0721f, 0.7154f, 0.2125f}; // blue, green, red (memory order)

// One row of the input over the columns [x0 − 1, x0 + w + 1), pixels past the
// input's left and right edges copies of the edge pixels; rows past the top
// and bottom edges are the edge rows.
class PaddedRows {
public:
    PaddedRows(const CIImage& input, const QRect& inner)
        : source_(input, inner.adjusted(-1, -1, 1, 1)), inside_(CIImage::IntegralRect(input.extent())),
          x0_(inner.x()), w_(inner.width()) {}

    // Fills `row` (w + 2 pixels) with Core Image row y.
    void Read(int y, uint32_t* row) const {
        const QRect& a = source_.Area();
        const int yy = std::clamp(y, inside_.y(), inside_.y() + inside_.height() - 1);
        const uint32_t* from = source_.Row(yy) - source_.Left();
        for (int i = 0; i < w_ + 2; ++i) {
            const int x = std::clamp(x0_ - 1 + i, a.x(), a.x() + a.width() - 1);
            row[i] = from[x];
        }
    }

private:
    CIKernel::Sampler source_;
    QRect inside_;
    int x0_, w_;
};


// Renders the part of a region inside the input with `rows`, given the
// input's padded rows above, at and below each row (top-down) and the output
// row to fill.
using EdgeRows = std::function<void(const uint32_t* above, const uint32_t* at, const uint32_t* below, uint32_t* out,
                                    int width)>;

CIImageRef Neighbourhood(const CIImageRef& input, EdgeRows kernel) {
    auto renderer = [input, kernel = std::move(kernel)](const QRect& region, QImage& into) {
        const CIKernel::Inner in = CIKernel::InnerPart(*input, region, into);
        if (in.rect.isEmpty()) return;
        const PaddedRows rows(*input, in.rect);
        const int w = in.rect.width();
        std::vector<uint32_t> ring(size_t(w + 2) * 3);
        uint32_t* line[3] = {ring.data(), ring.data() + (w + 2), ring.data() + 2 * (w + 2)};
        const int top = in.rect.y() + in.rect.height() - 1;
        rows.Read(top + 1, line[0]);
        rows.Read(top, line[1]);
        for (int j = 0; j < in.rect.height(); ++j) {
            rows.Read(top - j - 1, line[2]);
            kernel(line[0] + 1, line[1] + 1, line[2] + 1,
                   reinterpret_cast<uint32_t*>(into.scanLine(in.top + j)) + in.leftColumn, w);
            std::rotate(line, line + 1, line + 3);
        }
    };
    return CIImage::imageWithTileRenderer(input->extent(), std::move(renderer));
}

// The Sobel gradient's length per component: with a, m, b the rows above,
// at and below (pixel −1 readable), gx = (a₊ − a₋) + 2(m₊ − m₋) + (b₊ − b₋)
// and gy = (a₋ + 2a + a₊) − (b₋ + 2b + b₊) on the values as they are.
KAVIO_VECTOR_CLONES
void SobelLength(const uint8_t* a, const uint8_t* m, const uint8_t* b, float* out, int n) {
    for (int i = 0; i < n; ++i) {
        const int gx = (int(a[i + 4]) - int(a[i - 4])) + 2 * (int(m[i + 4]) - int(m[i - 4])) + (int(b[i + 4]) - int(b[i - 4]));
        const int gy = (int(a[i - 4]) + 2 * int(a[i]) + int(a[i + 4])) - (int(b[i - 4]) + 2 * int(b[i]) + int(b[i + 4]));
        out[i] = std::sqrt(float(gx * gx + gy * gy));
    }
}

KAVIO_VECTOR_CLONES
void SobelLength(const float* a, const float* m, const float* b, float* out, int n) {
    for (int i = 0; i < n; ++i) {
        const float gx = (a[i + 1] - a[i - 1]) + 2 * (m[i + 1] - m[i - 1]) + (b[i + 1] - b[i - 1]);
        const float gy = (a[i - 1] + 2 * a[i] + a[i + 1]) - (b[i - 1] + 2 * b[i] + b[i + 1]);
        out[i] = std::sqrt(gx * gx + gy * gy);
    }
}

// CIEdges: per premultiplied component c (0..1), the length of its Sobel
// gradient (SobelLength) times inputIntensity: out_c = min(i · |∇c|, alpha),
// alpha kept; a flat field gives black. Default 1; limited to 0..100.
CIFilterDefinition Edges() {
    return CIKernel::ImageFilter(QStringLiteral("CIEdges"), kCIEdgeFiltersStylize, {{QStringLiteral("inputIntensity"), 1.0}},
                                 [](const CIImageRef& input, const CIFilterArguments& a) -> CIImageRef {
        const float i = float(CIKernel::Number(a, QStringLiteral("inputIntensity"), 0, 100, 1));
        return Neighbourhood(input, [i](const uint32_t* above, const uint32_t* at, const uint32_t* below, uint32_t* out,
                                        int w) {
            thread_local std::vector<float> length;
            length.resize(size_t(w) * 4);
            SobelLength(reinterpret_cast<const uint8_t*>(above), reinterpret_cast<const uint8_t*>(at),
                        reinterpret_cast<const uint8_t*>(below), length.data(), w * 4);
            const float* l = length.data();
            for (int x = 0; x < w; ++x, l += 4) {
                const int al = int(at[x] >> 24);
                out[x] = uint32_t(al) << 24 | uint32_t(Round8(i * l[2], al)) << 16 | uint32_t(Round8(i * l[1], al)) << 8 |
                         uint32_t(Round8(i * l[0], al));
            }
        });
    });
}

// CINoiseReduction: for each pixel p and its eight neighbours q, with L the
// luma (Rec. 709 weights) of the premultiplied components 0..1, n =
// inputNoiseLevel and s = inputSharpness: a neighbour with |L(q) − L(p)| ≤ n
// is noise and is smoothed towards, one beyond it is an edge and is
// sharpened away from, per premultiplied component c:
//   out_c = p_c + (Σ_near (q_c − p_c) − s · Σ_far (q_c − p_c)) / 9,
// limited to 0..alpha; alpha kept; a flat field stays as it is. Defaults
// 0.02 and 0.4; noise level limited to 0..1, sharpness to 0..10.
CIFilterDefinition NoiseReduction() {
    return CIKernel::ImageFilter(QStringLiteral("CINoiseReduction"), kNoise,
                                 {{QStringLiteral("inputNoiseLevel"), 0.02}, {QStringLiteral("inputSharpness"), 0.4}},
                                 [](const CIImageRef& input, const CIFilterArguments& a) -> CIImageRef {
        const float n = float(CIKernel::Number(a, QStringLiteral("inputNoiseLevel"), 0, 1, 0.02)) * 255.0f;
        const float s = float(CIKernel::Number(a, QStringLiteral("inputSharpness"), 0, 10, 0.4));
        auto luma = [](uint32_t p) {
            return kLuma[0] * float(p & 0xff) + kLuma[1] * float((p >> 8) & 0xff) + kLuma[2] * float((p >> 16) & 0xff);
        };
        return Neighbourhood(input, [n, s, luma](const uint32_t* above, const uint32_t* at, const uint32_t* below,
                                                 uint32_t* out, int w) {
            for (int x = 0; x < w; ++x) {
                const uint32_t p = at[x];
                const float lp = luma(p);
                const uint32_t q[8] = {above[x - 1], above[x], above[x + 1], at[x - 1],
                                       at[x + 1],    below[x - 1], below[x], below[x + 1]};
                float near[3] = {0, 0, 0}, far[3] = {0, 0, 0};
                for (const uint32_t qq : q) {
                    float* sum = std::abs(luma(qq) - lp) <= n ? near : far;
                    for (int c = 0; c < 3; ++c) sum[c] += float(int((qq >> (8 * c)) & 0xff) - int((p >> (8 * c)) & 0xff));
                }
                const int al = int(p >> 24);
                uint32_t o = uint32_t(al) << 24;
                for (int c = 0; c < 3; ++c)
                    o |= uint32_t(Round8(float((p >> (8 * c)) & 0xff) + (near[c] - s * far[c]) / 9.0f, al)) << (8 * c);
                out[x] = o;
            }
        });
    });
}

// CIEdgeWork: a black-and-white woodcut of the input's outlines. L is the
// luma (Rec. 709 weights) of the premultiplied components 0..1, blurred by
// the Gaussian of σ = inputRadius over the places inside the input
// (CIGaussian.h); E = |∇L| / 4 · max(1, σ√(2π)) with ∇ the Sobel operator
// of CIEdges (a step of height h gives E ≈ h at every radius); the ink is
// k = min(1, max(0, 10 · (E − 0.1))) and out = (1 − k) · alpha on every
// colour component (black strokes on white), alpha kept. Default 3; limited
// to 0..50; a length (it scales with the picture).
CIFilterDefinition EdgeWork() {
    return CIKernel::ScalingWithImage(CIKernel::ImageFilter(QStringLiteral("CIEdgeWork"), kCIEdgeFiltersStylize, {{QStringLiteral("inputRadius"), 3.0}},
                                 [](const CIImageRef& input, const CIFilterArguments& a) -> CIImageRef {
        const CIKernel::Gaussian g(CIKernel::Number(a, QStringLiteral("inputRadius"), 0, 50, 3));
        const float scale = float(std::max(1.0, g.Sigma() * std::sqrt(2 * std::numbers::pi)) / (4 * 255));
        auto renderer = [input, g, scale](const QRect& region, QImage& into) {
            const CIKernel::Inner in = CIKernel::InnerPart(*input, region, into);
            if (in.rect.isEmpty()) return;
            // Blurred luma over the inner part and one pixel around it; rows
            // and columns beyond the input repeat the edge ones.
            const QRect inside = CIImage::IntegralRect(input->extent());
            const QRect grown = in.rect.adjusted(-1, -1, 1, 1).intersected(inside);
            const int w = in.rect.width(), h = in.rect.height(), pw = w + 2;
            std::vector<float> luma(size_t(pw) * size_t(h + 2));
            const int top = in.rect.y() + h; // Core Image row of padded row 0
            CIKernel::GaussianBands(*input, grown, g, true, [&](int first, int rows, const float* data, int stride) {
                for (int j = 0; j < rows; ++j) {
                    const int y = grown.y() + grown.height() - 1 - (first + j);
                    float* l = luma.data() + size_t(top - y) * size_t(pw) + size_t(grown.x() - (in.rect.x() - 1));
                    const float* v = data + ptrdiff_t(j) * stride;
                    for (int x = 0; x < grown.width(); ++x, v += 4)
                        l[x] = kLuma[0] * v[0] + kLuma[1] * v[1] + kLuma[2] * v[2];
                }
            });
            // Copy the edge rows and columns out to the padding.
            const int firstRow = top - (grown.y() + grown.height() - 1), lastRow = top - grown.y();
            const int firstCol = grown.x() - (in.rect.x() - 1), lastCol = firstCol + grown.width() - 1;
            for (int row = firstRow; row <= lastRow; ++row) {
                float* l = luma.data() + size_t(row) * size_t(pw);
                for (int c = 0; c < firstCol; ++c) l[c] = l[firstCol];
                for (int c = lastCol + 1; c < pw; ++c) l[c] = l[lastCol];
            }
            for (int row = 0; row < firstRow; ++row)
                std::memcpy(&luma[size_t(row) * size_t(pw)], &luma[size_t(firstRow) * size_t(pw)], size_t(pw) * 4);
            for (int row = lastRow + 1; row < h + 2; ++row)
                std::memcpy(&luma[size_t(row) * size_t(pw)], &luma[size_t(lastRow) * size_t(pw)], size_t(pw) * 4);
            const CIKernel::Sampler source(*input, in.rect);
            std::vector<float> length(static_cast<size_t>(w));
            for (int j = 0; j < h; ++j) {
                const float* m = luma.data() + size_t(j + 1) * size_t(pw) + 1;
                SobelLength(m - pw, m, m + pw, length.data(), w);
                const uint32_t* src = source.Row(in.rect.y() + h - 1 - j) + (in.rect.x() - source.Left());
                auto* o = reinterpret_cast<uint32_t*>(into.scanLine(in.top + j)) + in.leftColumn;
                for (int x = 0; x < w; ++x) {
                    const int al = int(src[x] >> 24);
                    const float ink = std::clamp(10.0f * (length[size_t(x)] * scale - 0.1f), 0.0f, 1.0f);
                    const uint32_t grey = uint32_t(Round8((1 - ink) * float(al), al));
                    o[x] = uint32_t(al) << 24 | grey << 16 | grey << 8 | grey;
                }
            }
        };
        return CIImage::imageWithTileRenderer(input->extent(), std::move(renderer));
    }), {QStringLiteral("inputRadius")});
}

} // namespace

std::vector<CIFilterDefinition> EdgeFilterDefinitions() { return {Edges(), EdgeWork(), NoiseReduction()}; }

} // namespace kavio::CocoaLibMod
