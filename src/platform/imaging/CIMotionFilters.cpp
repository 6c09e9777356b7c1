// The motion filters: each output pixel the mean of the input along a line
// through it, on premultiplied values; places outside the input read as
// transparent, as in Core Image.
#include "platform/imaging/CIBuiltInFilters.h"
#include "platform/imaging/CIKernels.h"
#include "platform/imaging/CILineBlur.h"
#include "platform/imaging/CIZoomPasses.h"
#include "platform/imaging/CISampler.h"

#include <algorithm>
#include <cmath>

namespace kavio::CocoaLibMod {

namespace {

using CIKernel::Sampler;

const QString kCIMotionFiltersImage = QStringLiteral("inputImage");
const QStringList kCIMotionFiltersBlur{QStringLiteral("CICategoryBlur"), QStringLiteral("CICategoryStillImage"),
                        QStringLiteral("CICategoryVideo"), QStringLiteral("CICategoryBuiltIn")};

// CIMotionBlur: the pixel is the mean of the input along the line of
// direction (cos a, sin a) through it, from r back to r ahead, for
// a = inputAngle (radians, counter-clockwise from the x axis) and r =
// inputRadius: CILineBlur.h tells how the line is sampled (whole pixels along
// the axis it runs closer to, interpolated across it; at angle 0 and a whole
// r the mean of the 2r + 1 pixels of the row). A single bright pixel so
// becomes a line of length 2r through it at angle a. The output covers the
// input's extent grown by ceil(r·|cos a|) + 1 across and ceil(r·|sin a|) + 1
// up and down (reaches below a billionth of a pixel counting as none;
// nothing for r = 0). Defaults r = 20, a = 0; r limited to 0..200 (twice
// Core Image's slider), a to ±1000. The radius is a length (it scales with
// the picture).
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
        // cos(π/2) is not quite 0: a reach of a billionth of a pixel is none.
        auto grow = [r](double d) { return r > 0 ? int(std::ceil(r * std::abs(d) - 1e-9)) + 1 : 0; };
        const int growX = grow(std::cos(angle)), growY = grow(std::sin(angle));
        const CIKernel::BlurLine line{r, angle};
        auto renderer = [input, line, growX, growY](const QRect& region, QImage& into) {
            // The taps and their interpolation reach two pixels further.
            const Sampler source(*input, region.adjusted(-growX - 3, -growY - 3, growX + 3, growY + 3));
            CIKernel::LineBlurTile(source, region, into, line);
        };
        const QRectF extent = input->extent().adjusted(-growX, -growY, growX, growY);
        return CIImage::imageWithTileRenderer(extent, std::move(renderer));
    };
    return CIKernel::ScalingWithImage(std::move(d), {QStringLiteral("inputRadius")});
}

// CIZoomBlur: with c = inputCenter and f = inputAmount / 100, the pixel
// whose centre is p is the mean of the input along the streak from p
// towards c, p + s·(c − p) for s from 0 to f, as CIZoomPasses.h samples it
// (by up to nine passes of two samples), its ends weighed as evenly spaced
// samples weigh them. An amount of 20 so streaks a
// pixel 100 pixels from the centre over 20 pixels; the pixel at c keeps its
// colour. The output covers the input's extent. Defaults c = (150, 150),
// amount 20; the amount limited to 0..100, the centre to ±1e7. The centre is
// a place (it scales with the picture); the amount is a share.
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
        const CIKernel::ZoomPlan plan = CIKernel::PlanZoom(input->extent(), c, f, 9, false, true);
        auto renderer = [input, plan](const QRect& region, QImage& into) {
            CIKernel::RenderZoomTile(*input, plan, region, into);
        };
        return CIImage::imageWithTileRenderer(input->extent(), std::move(renderer));
    };
    return CIKernel::ScalingWithImage(std::move(d), {QStringLiteral("inputCenter")});
}

} // namespace

std::vector<CIFilterDefinition> MotionFilterDefinitions() { return {MotionBlur(), ZoomBlur()}; }

} // namespace kavio::CocoaLibMod
