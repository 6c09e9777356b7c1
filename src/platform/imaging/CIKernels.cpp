#include "platform/imaging/CIKernels.h"

#include "platform/imaging/PortableKernels.h"
#include "runtime/RuntimeException.h"

#include <algorithm>
#include <cmath>
#include <memory>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KAVIO_CURVE_VBMI 1
#endif

namespace kavio::CocoaLibMod::CIKernel {

double Number(const CIFilterArguments& arguments, const QString& key, double low, double high, double fallback) {
    const double v = arguments.Number(key);
    if (std::isnan(v)) return fallback;
    return std::clamp(v, low, high);
}

CIFilterDefinition ImageFilter(const QString& name, const QStringList& categories,
                               const std::vector<std::pair<QString, double>>& numbers,
                               std::function<CIImageRef(const CIImageRef& input, const CIFilterArguments&)> output) {
    const QString image = QStringLiteral("inputImage");
    CIFilterDefinition d;
    d.name = name;
    d.categories = categories;
    d.inputs.push_back({image, CIValue::Kind::Image, CIValue()});
    for (const auto& [key, value] : numbers) d.inputs.push_back({key, CIValue::Kind::Number, value});
    d.output = [image, output = std::move(output)](const CIFilterArguments& a) -> CIImageRef {
        const CIImageRef input = a.Image(image);
        if (!input) return nullptr;
        return output(input, a);
    };
    return d;
}

CIFilterDefinition ScalingWithImage(CIFilterDefinition definition, const QStringList& keys) {
    for (const QString& key : keys) {
        const auto input = std::find_if(definition.inputs.begin(), definition.inputs.end(),
                                        [&](const CIFilterInput& i) { return i.key == key; });
        if (input == definition.inputs.end())
            throw InvalidArgumentException(QStringLiteral("%1 has no input %2").arg(definition.name, key));
        input->scalesWithImage = true;
    }
    return definition;
}

BitmapRows BitmapRowsOf(const CIImage& image, const QRect& region) {
    BitmapRows rows;
    const QImage* bitmap = image.Bitmap();
    if (!bitmap || !bitmap->rect().contains(region)) return rows;
    rows.bitmap = bitmap;
    // Core Image row y is the picture's row height − 1 − y.
    rows.top = bitmap->height() - region.y() - region.height();
    rows.left = region.x();
    return rows;
}

Inner InnerPart(const CIImage& input, const QRect& region, QImage& into) {
    Inner in;
    in.rect = region.intersected(CIImage::IntegralRect(input.extent()));
    if (in.rect != region) into.fill(Qt::transparent);
    if (in.rect.isEmpty()) return in;
    in.top = region.y() + region.height() - (in.rect.y() + in.rect.height());
    in.leftColumn = in.rect.x() - region.x();
    return in;
}

namespace {

// Rows of an input made from pixels are rendered in small bands, so that the
// kernel works on rows still in the cache; a computed input is rendered
// whole, once per tile.
constexpr int64_t kBandPixels = int64_t(1) << 14;

void RunRows(QImage& into, int from, int to, const RowKernel& kernel) {
    for (int row = from; row < to; ++row) {
        auto* pixels = reinterpret_cast<uint32_t*>(into.scanLine(row));
        kernel(pixels, pixels, into.width());
    }
}

} // namespace

CIImageRef PointImage(const CIImageRef& input, RowKernel kernel) {
    if (!input) return nullptr;
    auto renderer = [input, kernel = std::move(kernel)](const QRect& region, QImage& into) {
        // A region inside the picture: the kernel reads the picture's rows
        // and writes each result once, with no copy of the input between.
        if (const BitmapRows rows = BitmapRowsOf(*input, region)) {
            for (int row = 0; row < region.height(); ++row)
                kernel(rows.Row(row), reinterpret_cast<uint32_t*>(into.scanLine(row)), region.width());
            return;
        }
        if (!input->Bitmap()) {
            input->RenderRegionInto(region, into);
            RunRows(into, 0, region.height(), kernel);
            return;
        }
        const int band = int(std::max<int64_t>(1, kBandPixels / std::max(1, region.width())));
        for (int from = 0; from < region.height(); from += band) {
            const int to = std::min(region.height(), from + band);
            QImage rows(into.scanLine(from), into.width(), to - from, into.bytesPerLine(),
                        QImage::Format_ARGB32_Premultiplied);
            // Row `from` of the target is the band's top: Core Image row
            // region top − from.
            input->RenderRegionInto(QRect(region.x(), region.y() + region.height() - to, region.width(), to - from),
                                    rows);
            RunRows(rows, 0, to - from, kernel);
        }
    };
    const QRectF extent = input->extent();
    if (input->RendersLocally()) return CIImage::imageWithLocalTileRenderer(extent, std::move(renderer));
    return CIImage::imageWithTileRenderer(extent, std::move(renderer));
}

ColorMatrix ColorMatrix::Then(const ColorMatrix& next) const {
    ColorMatrix out;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k) sum += next.m[size_t(i)][size_t(k)] * m[size_t(k)][size_t(j)];
            out.m[size_t(i)][size_t(j)] = sum;
        }
        double off = next.offset[size_t(i)];
        for (int k = 0; k < 3; ++k) off += next.m[size_t(i)][size_t(k)] * offset[size_t(k)];
        out.offset[size_t(i)] = off;
    }
    return out;
}

namespace {

// Fixed point with 8 fractional bits, in units of one 8-bit step.
struct MatrixTables {
    // terms[out][in][v] = m[out][in] · v · 256
    std::array<std::array<std::array<int32_t, 256>, 3>, 3> terms;
    // offset[out] · 255 · 256, plus one half for rounding
    std::array<int32_t, 3> bias;
};

constexpr double kFixedLimit = 1 << 22; // keeps every sum well inside 32 bits

int32_t Fixed(double v) { return int32_t(std::lround(std::clamp(v * 256.0, -kFixedLimit, kFixedLimit))); }

inline int Clamp8(int32_t fixed) { return std::clamp(fixed >> 8, 0, 255); }

} // namespace

RowKernel MatrixKernel(const ColorMatrix& matrix) {
    auto t = std::make_shared<MatrixTables>();
    for (size_t o = 0; o < 3; ++o) {
        for (size_t i = 0; i < 3; ++i)
            for (int v = 0; v < 256; ++v) t->terms[o][i][size_t(v)] = Fixed(matrix.m[o][i] * v);
        t->bias[o] = Fixed(matrix.offset[o] * 255.0) + 128;
    }
    return [t](const uint32_t* from, uint32_t* px, int count) {
        const auto& T = t->terms;
        for (int i = 0; i < count; ++i) {
            const uint32_t p = from[i];
            const int a = int(p >> 24);
            if (a == 0) {
                px[i] = p;
                continue;
            }
            int r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), b = int(p & 0xff);
            if (a != 255) {
                r = Unpremultiply(r, a);
                g = Unpremultiply(g, a);
                b = Unpremultiply(b, a);
            }
            int R = Clamp8(T[0][0][size_t(r)] + T[0][1][size_t(g)] + T[0][2][size_t(b)] + t->bias[0]);
            int G = Clamp8(T[1][0][size_t(r)] + T[1][1][size_t(g)] + T[1][2][size_t(b)] + t->bias[1]);
            int B = Clamp8(T[2][0][size_t(r)] + T[2][1][size_t(g)] + T[2][2][size_t(b)] + t->bias[2]);
            if (a != 255) {
                R = Premultiply(R, a);
                G = Premultiply(G, a);
                B = Premultiply(B, a);
            }
            px[i] = (uint32_t(a) << 24) | (uint32_t(R) << 16) | (uint32_t(G) << 8) | uint32_t(B);
        }
    };
}

namespace {

// The curve on one pixel, through its 256-entry table.
inline uint32_t CurvePixel(const std::array<uint8_t, 256>& L, uint32_t p) {
    const int a = int(p >> 24);
    if (a == 255)
        return 0xff000000u | (uint32_t(L[(p >> 16) & 0xff]) << 16) | (uint32_t(L[(p >> 8) & 0xff]) << 8) |
               uint32_t(L[p & 0xff]);
    if (a == 0) return p;
    const int R = Premultiply(L[size_t(Unpremultiply(int((p >> 16) & 0xff), a))], a);
    const int G = Premultiply(L[size_t(Unpremultiply(int((p >> 8) & 0xff), a))], a);
    const int B = Premultiply(L[size_t(Unpremultiply(int(p & 0xff), a))], a);
    return (uint32_t(a) << 24) | (uint32_t(R) << 16) | (uint32_t(G) << 8) | uint32_t(B);
}

#ifdef KAVIO_CURVE_VBMI
// The opaque pixels from the row's start, sixteen at a time: each byte looked
// up in the table held in four registers (two permutes of 128 entries, the
// byte's top bit choosing), alpha kept. Stops at the first sixteen holding a
// pixel that is not opaque, or with fewer than sixteen left; answers how
// many pixels it did.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) int CurveOpaqueVbmi(const uint8_t* table, const uint32_t* from,
                                                                            uint32_t* to, int count) {
    const __m512i t0 = _mm512_loadu_si512(table), t1 = _mm512_loadu_si512(table + 64);
    const __m512i t2 = _mm512_loadu_si512(table + 128), t3 = _mm512_loadu_si512(table + 192);
    const __m512i alpha = _mm512_set1_epi32(int(0xff000000u));
    constexpr __mmask64 kColour = 0x7777777777777777ull; // blue, green and red of each pixel
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512i p = _mm512_loadu_si512(from + i);
        if (_mm512_cmpneq_epi32_mask(_mm512_and_si512(p, alpha), alpha) != 0) break;
        const __m512i low = _mm512_permutex2var_epi8(t0, p, t1);
        const __m512i high = _mm512_permutex2var_epi8(t2, p, t3);
        const __m512i looked = _mm512_mask_blend_epi8(_mm512_movepi8_mask(p), low, high);
        _mm512_storeu_si512(to + i, _mm512_mask_blend_epi8(kColour, p, looked));
    }
    return i;
}
#endif

} // namespace

RowKernel CurveKernel(const std::function<double(double)>& curve) {
    auto lut = std::make_shared<std::array<uint8_t, 256>>();
    for (int v = 0; v < 256; ++v) {
        const double c = curve(v / 255.0);
        (*lut)[size_t(v)] = uint8_t(std::isnan(c) ? 0 : std::lround(std::clamp(c, 0.0, 1.0) * 255.0));
    }
    return [lut](const uint32_t* from, uint32_t* px, int count) {
        const auto& L = *lut;
#ifdef KAVIO_CURVE_VBMI
        if (KernelsUseAvx512Vbmi()) {
            // Runs of opaque pixels go sixteen at a time; the sixteen that
            // hold another pixel, and the row's end, one at a time.
            for (int i = 0; i < count;) {
                i += CurveOpaqueVbmi(L.data(), from + i, px + i, count - i);
                for (const int end = std::min(count, i + 16); i < end; ++i) px[i] = CurvePixel(L, from[i]);
            }
            return;
        }
#endif
        for (int i = 0; i < count; ++i) px[i] = CurvePixel(L, from[i]);
    };
}

} // namespace kavio::CocoaLibMod::CIKernel
