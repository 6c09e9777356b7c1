// The motion filters: each output pixel the mean of input samples along a
// line through it, taken bilinearly on premultiplied values; places outside
// the input read as transparent, as in Core Image.
#include "platform/imaging/CIBuiltInFilters.h"
#include "platform/imaging/CIKernels.h"
#include "platform/imaging/CISampler.h"

#include <algorithm>
#include <cmath>

namespace kavio::CocoaLibMod {

namespace {

using CIKernel::Sampler;

const QString kCIMotionFiltersImage = QStringLiteral("inputImage");
const QStringList kCIMotionFiltersBlur{QStringLiteral("CICategoryBlur"), QStringLiteral("CICategoryStillImage"),
                        QStringLiteral("CICategoryVideo"), QStringLiteral("CICategoryBuiltIn")};

// The most samples one zoom-blur pixel averages: long streaks are sampled
// more sparsely, so that a render of a large picture stays bounded.
constexpr int kMaxZoomSamples = 64;

// CIMotionBlur: with d = (cos a, sin a) for a = inputAngle (radians,
// counter-clockwise from the x axis) and r = inputRadius, the pixel whose
// centre is p is the mean of n = 2·ceil(r) + 1 samples of the input at
// p + t_k·d, t_k = −r + 2r·k / (n − 1) for k = 0 .. n − 1 (one sample at p
// for r = 0). A single bright pixel so becomes a line of length 2r through
// it at angle a. The output covers the input's extent grown by
// ceil(r·|cos a|) + 1 across and ceil(r·|sin a|) + 1 up and down (reaches
// below a billionth of a pixel counting as none; nothing for r = 0).
// Defaults r = 20, a = 0; r limited to 0..200 (twice Core Image's slider,
// at most 401 samples a pixel), a to ±1000. The radius is a length (it
// scales with the picture).
CIFilterDefinition MotionBlur() {
    CIFilterDefinition d;
    d.name = QStringLiteral("CIMotionBlur");
    d.categories = kCIMotionFiltersBlur;
    d.inputs = {{kCIMotionFiltersImage, CIValue::Kind::Image, CIValue()},
                {QStringLiteral("inputRadius"), CIValue::Kind::Number, 20.0},
                {QStringLiteral("inputAngle"), CIValue::Kind::Number, 0.0}};
    d.output = [](const CIFilterArguments& a) -> CIImageRef {
        const CIImageRef input = a.Image(kCIMotionFiltersImage);
        if (!input) return nullptr;
        const double r = CIKernel::Number(a, QStringLiteral("inputRadius"), 0, 200, 20);
        const double angle = CIKernel::Number(a, QStringLiteral("inputAngle"), -1000, 1000, 0);
        const double dx = std::cos(angle), dy = std::sin(angle);
        const int n = 2 * int(std::ceil(r)) + 1;
        // cos(π/2) is not quite 0: a reach of a billionth of a pixel is none.
        auto grow = [r](double d) { return r > 0 ? int(std::ceil(r * std::abs(d) - 1e-9)) + 1 : 0; };
        const int growX = grow(dx), growY = grow(dy);
        auto renderer = [input, r, dx, dy, n, growX, growY](const QRect& region, QImage& into) {
            const Sampler source(*input, region.adjusted(-growX, -growY, growX, growY));
            const float weight = 1.0f / float(n);
            CIKernel::ForEachPlace(region, into, [&](double x, double y) {
                Sampler::Lanes acc = {0, 0, 0, 0};
                for (int k = 0; k < n; ++k) {
                    const double t = n == 1 ? 0.0 : -r + 2 * r * k / (n - 1);
                    source.AddBilinear(x + t * dx, y + t * dy, weight, acc);
                }
                return CIKernel::PackRounded(acc);
            });
        };
        const QRectF extent = input->extent().adjusted(-growX, -growY, growX, growY);
        return CIImage::imageWithTileRenderer(extent, std::move(renderer));
    };
    return CIKernel::ScalingWithImage(std::move(d), {QStringLiteral("inputRadius")});
}

// CIZoomBlur: with c = inputCenter and f = inputAmount / 100, the pixel
// whose centre is p is the mean of the input along the streak from p
// towards c, p + s·(c − p) for s from 0 to f: n = min(64, ceil(L) + 1)
// samples at s_k = f·k / (n − 1), L = f·|c − p| being the streak's length
// (one sample at p where L is 0, so the pixel at c keeps its colour). An
// amount of 20 so streaks a pixel 100 pixels from the centre over 20
// pixels. The output covers the input's extent. Defaults c = (150, 150),
// amount 20; the amount limited to 0..100, the centre to ±1e7. The centre
// is a place (it scales with the picture); the amount is a share.
CIFilterDefinition ZoomBlur() {
    CIFilterDefinition d;
    d.name = QStringLiteral("CIZoomBlur");
    d.categories = kCIMotionFiltersBlur;
    d.inputs = {{kCIMotionFiltersImage, CIValue::Kind::Image, CIValue()},
                {QStringLiteral("inputCenter"), CIValue::Kind::Vector, CIVector::vectorWithXY(150, 150)},
                {QStringLiteral("inputAmount"), CIValue::Kind::Number, 20.0}};
    d.output = [](const CIFilterArguments& a) -> CIImageRef {
        const CIImageRef input = a.Image(kCIMotionFiltersImage);
        if (!input) return nullptr;
        const QPointF c = CIKernel::Place(a, QStringLiteral("inputCenter"), CIKernel::kFarPlace, {150, 150});
        const double f = CIKernel::Number(a, QStringLiteral("inputAmount"), 0, 100, 20) / 100.0;
        auto renderer = [input, c, f](const QRect& region, QImage& into) {
            // The streaks of the tile end inside the tile scaled by 1 − f about c.
            const QRectF near(c + (QPointF(region.topLeft()) - c) * (1 - f),
                              c + (QPointF(region.bottomRight() + QPoint(1, 1)) - c) * (1 - f));
            const QRect needed = QRect(region).united(CIImage::IntegralRect(near.normalized())).adjusted(-1, -1, 1, 1);
            const Sampler source(*input, needed);
            CIKernel::ForEachPlace(region, into, [&](double x, double y) {
                const double vx = c.x() - x, vy = c.y() - y;
                const double length = f * std::hypot(vx, vy);
                const int n = int(std::min<double>(kMaxZoomSamples, std::ceil(length) + 1));
                if (n <= 1) return source.Bilinear(x, y);
                Sampler::Lanes acc = {0, 0, 0, 0};
                const float weight = 1.0f / float(n);
                for (int k = 0; k < n; ++k) {
                    const double s = f * k / (n - 1);
                    source.AddBilinear(x + s * vx, y + s * vy, weight, acc);
                }
                return CIKernel::PackRounded(acc);
            });
        };
        return CIImage::imageWithTileRenderer(input->extent(), std::move(renderer));
    };
    return CIKernel::ScalingWithImage(std::move(d), {QStringLiteral("inputCenter")});
}

} // namespace

std::vector<CIFilterDefinition> MotionFilterDefinitions() { return {MotionBlur(), ZoomBlur()}; }

} // namespace kavio::CocoaLibMod
