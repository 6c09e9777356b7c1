// The colour filters: each pixel from the same pixel of the input, on its
// un-premultiplied 8-bit sRGB components taken as numbers from 0 to 1 (not
// linear light, so results differ somewhat from Core Image's own), results
// limited to 0..1; alpha is kept.
#include "platform/imaging/CIBuiltInFilters.h"
#include "platform/imaging/CIKernels.h"

#include <cmath>
#include <numbers>

namespace kavio::CocoaLibMod {

namespace {

using CIKernel::ColorMatrix;
using CIKernel::RowKernel;

const QString kCIColorFiltersImage = QStringLiteral("inputImage");

const QStringList kAdjustment{QStringLiteral("CICategoryColorAdjustment"), QStringLiteral("CICategoryVideo"),
                              QStringLiteral("CICategoryStillImage"), QStringLiteral("CICategoryInterlaced"),
                              QStringLiteral("CICategoryNonSquarePixels"), QStringLiteral("CICategoryBuiltIn")};
const QStringList kEffect{QStringLiteral("CICategoryColorEffect"), QStringLiteral("CICategoryVideo"),
                          QStringLiteral("CICategoryStillImage"), QStringLiteral("CICategoryInterlaced"),
                          QStringLiteral("CICategoryNonSquarePixels"), QStringLiteral("CICategoryBuiltIn")};

struct NumberInput {
    QString key;
    double defaultValue;
};

// A filter whose output is a point kernel over "inputImage", made from the
// number inputs by `makeKernel`.
CIFilterDefinition PointFilter(const QString& name, const QStringList& categories, const std::vector<NumberInput>& numbers,
                               std::function<RowKernel(const CIFilterArguments&)> makeKernel) {
    CIFilterDefinition d;
    d.name = name;
    d.categories = categories;
    d.inputs.push_back({kCIColorFiltersImage, CIValue::Kind::Image, CIValue()});
    for (const NumberInput& n : numbers) d.inputs.push_back({n.key, CIValue::Kind::Number, n.defaultValue});
    d.output = [makeKernel = std::move(makeKernel)](const CIFilterArguments& a) -> CIImageRef {
        const CIImageRef input = a.Image(kCIColorFiltersImage);
        if (!input) return nullptr;
        return CIKernel::PointImage(input, makeKernel(a));
    };
    return d;
}

// Saturation s mixes the grey of the same luma (Rec. 709 weights) with the
// colour: grey + s · (colour − grey).
ColorMatrix Saturation(double s) {
    constexpr double w[3] = {0.2125, 0.7154, 0.0721};
    ColorMatrix m;
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j) m.m[i][j] = (1 - s) * w[j] + (i == j ? s : 0.0);
    return m;
}

ColorMatrix Uniform(double scale, double offset) {
    ColorMatrix m;
    for (size_t i = 0; i < 3; ++i) {
        m.m[i][i] = scale;
        m.offset[i] = offset;
    }
    return m;
}

// CIHueAdjust: turns every colour by inputAngle radians about the grey axis
// (1, 1, 1) of the RGB cube, counter-clockwise seen from white, so that a
// positive angle moves red towards green: out = R · in with
// R = cos θ · I + (1 − cos θ) · J / 3 + sin θ / √3 · K, J all ones and K the
// cross-product matrix of (1, 1, 1). Default 0 (neutral); limited to
// −2π..2π (the dialogs turn −π..π).
CIFilterDefinition HueAdjust() {
    return PointFilter(QStringLiteral("CIHueAdjust"), kAdjustment, {{QStringLiteral("inputAngle"), 0.0}},
                       [](const CIFilterArguments& a) {
                           const double t = CIKernel::Number(a, QStringLiteral("inputAngle"), -2 * std::numbers::pi, 2 * std::numbers::pi, 0);
                           const double c = std::cos(t), s = std::sin(t) / std::sqrt(3.0), k = (1 - c) / 3;
                           ColorMatrix m;
                           m.m = {{{c + k, k - s, k + s}, {k + s, c + k, k - s}, {k - s, k + s, c + k}}};
                           return CIKernel::MatrixKernel(m);
                       });
}

// CIColorControls: saturation first (see Saturation), then brightness added,
// then contrast about the middle grey: out = (s(in) + b − 0.5) · c + 0.5.
// Defaults 1, 0, 1 (neutral). Saturation limited to 0..10, brightness to
// −2..2, contrast to 0..10 (the dialogs give 0..3, −1..1 and 0.25..4).
CIFilterDefinition ColorControls() {
    return PointFilter(QStringLiteral("CIColorControls"), kAdjustment,
                       {{QStringLiteral("inputSaturation"), 1.0},
                        {QStringLiteral("inputBrightness"), 0.0},
                        {QStringLiteral("inputContrast"), 1.0}},
                       [](const CIFilterArguments& a) {
                           const double s = CIKernel::Number(a, QStringLiteral("inputSaturation"), 0, 10, 1);
                           const double b = CIKernel::Number(a, QStringLiteral("inputBrightness"), -2, 2, 0);
                           const double c = CIKernel::Number(a, QStringLiteral("inputContrast"), 0, 10, 1);
                           return CIKernel::MatrixKernel(Saturation(s).Then(Uniform(1, b)).Then(Uniform(c, 0.5 - 0.5 * c)));
                       });
}

// CIExposureAdjust: out = in · 2^inputEV. Default 0.5 (Core Image's; 0 is
// neutral); limited to −10..10 (the dialog gives −5..5).
CIFilterDefinition ExposureAdjust() {
    return PointFilter(QStringLiteral("CIExposureAdjust"), kAdjustment, {{QStringLiteral("inputEV"), 0.5}},
                       [](const CIFilterArguments& a) {
                           const double f = std::exp2(CIKernel::Number(a, QStringLiteral("inputEV"), -10, 10, 0.5));
                           return CIKernel::CurveKernel([f](double v) { return v * f; });
                       });
}

// CIGammaAdjust: out = in ^ inputPower. Default 0.75 (Core Image's; 1 is
// neutral); limited to 0.01..10 (the dialog gives 0.1..3).
CIFilterDefinition GammaAdjust() {
    return PointFilter(QStringLiteral("CIGammaAdjust"), kAdjustment, {{QStringLiteral("inputPower"), 0.75}},
                       [](const CIFilterArguments& a) {
                           const double p = CIKernel::Number(a, QStringLiteral("inputPower"), 0.01, 10, 0.75);
                           return CIKernel::CurveKernel([p](double v) { return std::pow(v, p); });
                       });
}

// CISepiaTone: the sepia colour S · in, with the usual sepia matrix
// S = (0.393 0.769 0.189; 0.349 0.686 0.168; 0.272 0.534 0.131), mixed with
// the input by inputIntensity: out = in + i · (S · in − in). Default 1; 0 is
// neutral; limited to 0..1 (the dialog's range).
CIFilterDefinition SepiaTone() {
    return PointFilter(QStringLiteral("CISepiaTone"), kEffect, {{QStringLiteral("inputIntensity"), 1.0}},
                       [](const CIFilterArguments& a) {
                           const double i = CIKernel::Number(a, QStringLiteral("inputIntensity"), 0, 1, 1);
                           constexpr double S[3][3] = {{0.393, 0.769, 0.189}, {0.349, 0.686, 0.168}, {0.272, 0.534, 0.131}};
                           ColorMatrix m;
                           for (size_t r = 0; r < 3; ++r)
                               for (size_t c = 0; c < 3; ++c) m.m[r][c] = i * S[r][c] + (r == c ? 1 - i : 0.0);
                           return CIKernel::MatrixKernel(m);
                       });
}

// CIColorPosterize: each component to the nearest of the steps 0, 1/L, 2/L,
// ... 1 for L = inputLevels: out = floor(in · L + 0.5) / L; below L = 0.5
// every component becomes 0 (the limit, L = 0 included). Default 6; 255 is
// neutral on 8-bit values; limited to 0..300 (the dialog gives 0..30).
CIFilterDefinition ColorPosterize() {
    return PointFilter(QStringLiteral("CIColorPosterize"), kEffect, {{QStringLiteral("inputLevels"), 6.0}},
                       [](const CIFilterArguments& a) {
                           const double l = CIKernel::Number(a, QStringLiteral("inputLevels"), 0, 300, 6);
                           return CIKernel::CurveKernel(
                               [l](double v) { return l < 0.5 ? 0.0 : std::floor(v * l + 0.5) / l; });
                       });
}

} // namespace

std::vector<CIFilterDefinition> ColorFilterDefinitions() {
    return {HueAdjust(), ColorControls(), ExposureAdjust(), GammaAdjust(), SepiaTone(), ColorPosterize()};
}

} // namespace kavio::CocoaLibMod
