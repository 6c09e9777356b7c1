// The Gaussian family: blur, sharpen (unsharp mask), glow (bloom) and its
// dark twin (gloom), all on the Gaussian of CIGaussian.h with σ = inputRadius.
#include "platform/imaging/CIBuiltInFilters.h"
#include "platform/imaging/CIGaussian.h"
#include "platform/imaging/CIKernels.h"
#include "platform/imaging/CISampler.h"

#include <algorithm>
#include <cmath>

namespace kavio::CocoaLibMod {

namespace {

using CIKernel::Gaussian;
using CIKernel::Round8;

const QString kCIGaussianFiltersRadius = QStringLiteral("inputRadius");
const QString kIntensity = QStringLiteral("inputIntensity");

// Radii (σ, pixels) are limited to 0..kMaxRadius, Core Image's own slider
// range: a blur of the whole reach still renders a photo in about a second.
constexpr double kMaxRadius = 100;

const QStringList kBlur{QStringLiteral("CICategoryBlur"), QStringLiteral("CICategoryVideo"),
                        QStringLiteral("CICategoryStillImage"), QStringLiteral("CICategoryBuiltIn")};
const QStringList kSharpen{QStringLiteral("CICategorySharpen"), QStringLiteral("CICategoryVideo"),
                           QStringLiteral("CICategoryStillImage"), QStringLiteral("CICategoryBuiltIn")};
const QStringList kCIGaussianFiltersStylize{QStringLiteral("CICategoryStylize"), QStringLiteral("CICategoryVideo"),
                           QStringLiteral("CICategoryStillImage"), QStringLiteral("CICategoryBuiltIn")};


// CIGaussianBlur: the Gaussian of CIGaussian.h with σ = inputRadius on the
// premultiplied components, places outside the input transparent; the
// extent grows by the reach ⌈3σ⌉ on every side and its edges fade. Default
// 10; 0 is neutral; limited to 0..100. Reaches up to kFixedReachLimit are
// worked out in fixed point (twice as many components a vector instruction).
CIFilterDefinition GaussianBlur() {
    return CIKernel::ScalingWithImage(CIKernel::ImageFilter(QStringLiteral("CIGaussianBlur"), kBlur, {{kCIGaussianFiltersRadius, 10.0}},
                      [](const CIImageRef& input, const CIFilterArguments& a) -> CIImageRef {
                          const Gaussian g(CIKernel::Number(a, kCIGaussianFiltersRadius, 0, kMaxRadius, 10));
                          if (g.Reach() == 0) return input;
                          const int r = g.Reach();
                          auto renderer = [input, g](const QRect& region, QImage& into) {
                              if (g.Reach() <= CIKernel::kFixedReachLimit) {
                                  CIKernel::GaussianBandsFixed(*input, region, g,
                                                               [&](int first, int rows, const int16_t* data, int stride) {
                                                                   for (int j = 0; j < rows; ++j)
                                                                       CIKernel::FixedTo8(data + ptrdiff_t(j) * stride,
                                                                                          reinterpret_cast<uint32_t*>(into.scanLine(first + j)),
                                                                                          region.width());
                                                               });
                                  return;
                              }
                              CIKernel::GaussianBands(*input, region, g, false,
                                                      [&](int first, int rows, const float* data, int stride) {
                                                          for (int j = 0; j < rows; ++j) {
                                                              auto* o = reinterpret_cast<uint32_t*>(into.scanLine(first + j));
                                                              const float* v = data + ptrdiff_t(j) * stride;
                                                              for (int x = 0; x < region.width(); ++x, v += 4) {
                                                                  const int al = Round8(v[3], 255);
                                                                  o[x] = uint32_t(al) << 24 | uint32_t(Round8(v[2], al)) << 16 |
                                                                         uint32_t(Round8(v[1], al)) << 8 | uint32_t(Round8(v[0], al));
                                                              }
                                                          }
                                                      });
                          };
                          return CIImage::imageWithTileRenderer(input->extent().adjusted(-r, -r, r, r), std::move(renderer));
                      }), {kCIGaussianFiltersRadius});
}

// Blends each pixel of the input with the same place of its blur over the
// places inside the input (CIGaussian.h, `withinInput`): out = blend(in, b)
// on the pixel's premultiplied components 0..255 (blue, green, red), alpha
// kept, each result limited to 0..alpha. The extent is the input's.
using Blend = std::function<void(const uint8_t* in, const float* blurred, float* out)>;

CIImageRef Blended(const CIImageRef& input, double sigma, Blend blend) {
    const Gaussian g(sigma);
    auto renderer = [input, g, blend = std::move(blend)](const QRect& region, QImage& into) {
        const CIKernel::Inner in = CIKernel::InnerPart(*input, region, into);
        if (in.rect.isEmpty()) return;
        const CIKernel::Sampler source(*input, in.rect);
        CIKernel::GaussianBands(*input, in.rect, g, true, [&](int first, int rows, const float* data, int stride) {
            for (int j = 0; j < rows; ++j) {
                const int y = in.rect.y() + in.rect.height() - 1 - (first + j);
                const auto* src = reinterpret_cast<const uint8_t*>(source.Row(y) + (in.rect.x() - source.Left()));
                auto* o = reinterpret_cast<uint32_t*>(into.scanLine(in.top + first + j)) + in.leftColumn;
                const float* b = data + ptrdiff_t(j) * stride;
                for (int x = 0; x < in.rect.width(); ++x, src += 4, b += 4) {
                    const int al = src[3];
                    float res[3];
                    blend(src, b, res);
                    o[x] = uint32_t(al) << 24 | uint32_t(Round8(res[2], al)) << 16 | uint32_t(Round8(res[1], al)) << 8 |
                           uint32_t(Round8(res[0], al));
                }
            }
        });
    };
    return CIImage::imageWithTileRenderer(input->extent(), std::move(renderer));
}

// CIUnsharpMask: out = in + i · (in − b) with b the blur of σ = inputRadius
// over the places inside the input, on premultiplied components; alpha
// kept. Defaults 2.5 and 0.5; intensity 0 is neutral. Radius limited to
// 0..100, intensity to 0..10.
CIFilterDefinition UnsharpMask() {
    return CIKernel::ScalingWithImage(CIKernel::ImageFilter(QStringLiteral("CIUnsharpMask"), kSharpen, {{kCIGaussianFiltersRadius, 2.5}, {kIntensity, 0.5}},
                      [](const CIImageRef& input, const CIFilterArguments& a) -> CIImageRef {
                          const double sigma = CIKernel::Number(a, kCIGaussianFiltersRadius, 0, kMaxRadius, 2.5);
                          const float i = float(CIKernel::Number(a, kIntensity, 0, 10, 0.5));
                          if (i == 0) return input;
                          return Blended(input, sigma, [i](const uint8_t* in, const float* b, float* out) {
                              for (int c = 0; c < 3; ++c) out[c] = float(in[c]) + i * (float(in[c]) - b[c]);
                          });
                      }), {kCIGaussianFiltersRadius});
}

// The un-premultiplied components 0..1 of an input pixel (u) and of its blur
// (v: the blurred colour over the blurred alpha; 0 where that is 0), and the
// blend's result f(u, v) premultiplied again by the input's alpha.
template <class F>
Blend Unpremultiplied(F f) {
    return [f](const uint8_t* in, const float* b, float* out) {
        const float al = float(in[3]);
        const float ba = b[3];
        for (int c = 0; c < 3; ++c) {
            const float u = al > 0 ? std::min(1.0f, float(in[c]) / al) : 0.0f;
            const float v = ba > 0 ? std::clamp(b[c] / ba, 0.0f, 1.0f) : 0.0f;
            out[c] = f(u, v) * al;
        }
    };
}

// A glow filter: the blend f(u, v, i) of the un-premultiplied input u and
// its blur v (σ = inputRadius, over the places inside the input) by
// intensity i; alpha kept. Defaults 10 and 0.5; intensity 0 is neutral.
// Radius limited to 0..100, intensity to 0..1.
template <class F>
CIFilterDefinition Glow(const QString& name, F f) {
    return CIKernel::ScalingWithImage(CIKernel::ImageFilter(name, kCIGaussianFiltersStylize, {{kCIGaussianFiltersRadius, 10.0}, {kIntensity, 0.5}},
                                 [f](const CIImageRef& input, const CIFilterArguments& a) -> CIImageRef {
                                     const double sigma = CIKernel::Number(a, kCIGaussianFiltersRadius, 0, kMaxRadius, 10);
                                     const float i = float(CIKernel::Number(a, kIntensity, 0, 1, 0.5));
                                     if (i == 0) return input;
                                     return Blended(input, sigma, Unpremultiplied([f, i](float u, float v) { return f(u, v, i); }));
                                 }), {kCIGaussianFiltersRadius});
}

// CIBloom: the input screened with its blur: out = u + i · (1 − (1 − u)(1 − v) − u)
// = u + i · v · (1 − u).
CIFilterDefinition Bloom() {
    return Glow(QStringLiteral("CIBloom"), [](float u, float v, float i) { return u + i * v * (1 - u); });
}

// CIGloom: the input multiplied by its blur: out = u + i · (u · v − u)
// = u · (1 − i · (1 − v)).
CIFilterDefinition Gloom() {
    return Glow(QStringLiteral("CIGloom"), [](float u, float v, float i) { return u * (1 - i * (1 - v)); });
}

} // namespace

std::vector<CIFilterDefinition> GaussianFilterDefinitions() { return {GaussianBlur(), UnsharpMask(), Bloom(), Gloom()}; }

} // namespace kavio::CocoaLibMod
