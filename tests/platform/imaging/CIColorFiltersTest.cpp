// The built-in colour and geometry kernels: pixels of small fixtures (flat
// colours, greys, a step, a half-transparent pixel) against values worked
// out here from each kernel's definition in double precision, ±1 per
// channel; neutral inputs give the input back byte for byte; out-of-range
// and NaN inputs are limited.
#include "platform/imaging/CoreImageFilter.h"
#include "platform/imaging/PortableKernels.h"

#include <QtCore/QMap>
#include <gtest/gtest.h>
#include <cmath>

using namespace kavio;
using namespace kavio::CocoaLibMod;

namespace {

constexpr double kPi = 3.14159265358979323846;

using Inputs = QMap<QString, double>;

// The filter's output for an input image, rendered over the output extent.
QImage Apply(const QString& name, const Inputs& numbers, const QImage& input) {
    const CIFilterRef f = CIFilter::filterWithName(name);
    f->setValueForKey(CIImage::imageWithCGImage(input), QStringLiteral("inputImage"));
    for (auto it = numbers.begin(); it != numbers.end(); ++it) f->setValueForKey(it.value(), it.key());
    const CIImageRef out = f->outputImage();
    return CIContext::context()->createCGImageFromRect(out, out->extent());
}

struct Rgb {
    double r, g, b;
};
using Formula = std::function<Rgb(Rgb)>;

// The expected premultiplied pixel: the formula on un-premultiplied
// components 0..1, limited to 0..1, premultiplied again.
QRgb Expected(QRgb premultiplied, const Formula& formula) {
    const int a = qAlpha(premultiplied);
    if (a == 0) return 0;
    const auto unit = [a](int c) { return std::min(1.0, double(c) / a); };
    const Rgb out = formula({unit(qRed(premultiplied)), unit(qGreen(premultiplied)), unit(qBlue(premultiplied))});
    const auto back = [a](double c) { return int(std::lround(std::clamp(c, 0.0, 1.0) * a)); };
    return qRgba(back(out.r), back(out.g), back(out.b), a);
}

::testing::AssertionResult Near(QRgb actual, QRgb expected, int tolerance = 1) {
    const int d = std::max({std::abs(qRed(actual) - qRed(expected)), std::abs(qGreen(actual) - qGreen(expected)),
                            std::abs(qBlue(actual) - qBlue(expected)), std::abs(qAlpha(actual) - qAlpha(expected))});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << "actual " << actual << ", expected " << expected;
}

// Flat colours, greys, a half-transparent colour and a dark-to-light step,
// one pixel each in a row of 8.
QImage Fixtures() {
    const QRgb row[] = {qRgb(255, 0, 0), qRgb(0, 255, 0),     qRgb(30, 90, 200),      qRgb(0, 0, 0),
                        qRgb(128, 128, 128), qRgb(255, 255, 255), qPremultiply(qRgba(200, 100, 40, 128)),
                        qRgb(240, 200, 160)};
    QImage image(8, 2, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 8; ++x) {
        image.setPixel(x, 0, row[x]);
        image.setPixel(x, 1, x < 4 ? qRgb(20, 20, 20) : qRgb(230, 230, 230)); // the step
    }
    return image;
}

Rgb Matrix(const double m[3][3], Rgb c) {
    return {m[0][0] * c.r + m[0][1] * c.g + m[0][2] * c.b, m[1][0] * c.r + m[1][1] * c.g + m[1][2] * c.b,
            m[2][0] * c.r + m[2][1] * c.g + m[2][2] * c.b};
}

Formula Hue(double t) {
    return [t](Rgb c) {
        // Rodrigues' rotation about the unit grey axis u: v cos t + (u × v) sin t + u (u · v)(1 − cos t).
        const double s3 = std::sqrt(3.0), dot = (c.r + c.g + c.b) / s3;
        const Rgb cross{(c.b - c.g) / s3, (c.r - c.b) / s3, (c.g - c.r) / s3};
        const double k = dot * (1 - std::cos(t)) / s3;
        return Rgb{c.r * std::cos(t) + cross.r * std::sin(t) + k, c.g * std::cos(t) + cross.g * std::sin(t) + k,
                   c.b * std::cos(t) + cross.b * std::sin(t) + k};
    };
}

Formula Controls(double s, double b, double k) {
    return [=](Rgb c) {
        const double l = 0.2125 * c.r + 0.7154 * c.g + 0.0721 * c.b;
        auto one = [&](double v) { return ((l + s * (v - l)) + b - 0.5) * k + 0.5; };
        return Rgb{one(c.r), one(c.g), one(c.b)};
    };
}

Formula PerChannel(const std::function<double(double)>& f) {
    return [f](Rgb c) { return Rgb{f(c.r), f(c.g), f(c.b)}; };
}

Formula Sepia(double i) {
    return [i](Rgb c) {
        static const double S[3][3] = {{0.393, 0.769, 0.189}, {0.349, 0.686, 0.168}, {0.272, 0.534, 0.131}};
        const Rgb s = Matrix(S, c);
        return Rgb{c.r + i * (s.r - c.r), c.g + i * (s.g - c.g), c.b + i * (s.b - c.b)};
    };
}

Formula Posterize(double l) {
    return PerChannel([l](double v) { return l < 0.5 ? 0.0 : std::floor(v * l + 0.5) / l; });
}

struct Case {
    const char* label;
    QString filter;
    Inputs inputs;
    Formula formula;
};

} // namespace

TEST(CIColorFiltersTest, FixturePixelsFollowEachDefinition) {
    const QString ev = QStringLiteral("inputEV"), power = QStringLiteral("inputPower");
    const std::vector<Case> cases = {
        {"hue +90°", "CIHueAdjust", {{"inputAngle", kPi / 2}}, Hue(kPi / 2)},
        {"hue −120°", "CIHueAdjust", {{"inputAngle", -2 * kPi / 3}}, Hue(-2 * kPi / 3)},
        {"hue 7 rad, limited to 2π", "CIHueAdjust", {{"inputAngle", 7.0}}, Hue(2 * kPi)},
        {"controls grey", "CIColorControls", {{"inputSaturation", 0.0}}, Controls(0, 0, 1)},
        {"controls vivid bright", "CIColorControls", {{"inputSaturation", 2.0}, {"inputBrightness", 0.2}}, Controls(2, 0.2, 1)},
        {"controls contrast", "CIColorControls", {{"inputContrast", 1.5}, {"inputBrightness", -0.1}}, Controls(1, -0.1, 1.5)},
        {"controls low contrast", "CIColorControls", {{"inputContrast", 0.25}, {"inputSaturation", 0.5}}, Controls(0.5, 0, 0.25)},
        {"exposure default 0.5", "CIExposureAdjust", {}, PerChannel([](double v) { return v * std::exp2(0.5); })},
        {"exposure −1.5", "CIExposureAdjust", {{ev, -1.5}}, PerChannel([](double v) { return v * std::exp2(-1.5); })},
        {"gamma default 0.75", "CIGammaAdjust", {}, PerChannel([](double v) { return std::pow(v, 0.75); })},
        {"gamma 2.2", "CIGammaAdjust", {{power, 2.2}}, PerChannel([](double v) { return std::pow(v, 2.2); })},
        {"sepia full", "CISepiaTone", {}, Sepia(1)},
        {"sepia 0.4", "CISepiaTone", {{"inputIntensity", 0.4}}, Sepia(0.4)},
        {"posterize default 6", "CIColorPosterize", {}, Posterize(6)},
        {"posterize 2.5", "CIColorPosterize", {{"inputLevels", 2.5}}, Posterize(2.5)},
        {"posterize 0.3 (black)", "CIColorPosterize", {{"inputLevels", 0.3}}, Posterize(0.3)},
    };
    const QImage input = Fixtures();
    for (const Case& c : cases) {
        const QImage out = Apply(c.filter, c.inputs, input);
        ASSERT_EQ(out.size(), input.size()) << c.label;
        for (int y = 0; y < input.height(); ++y)
            for (int x = 0; x < input.width(); ++x)
                EXPECT_TRUE(Near(out.pixel(x, y), Expected(input.pixel(x, y), c.formula)))
                    << c.label << " at " << x << "," << y;
    }
}

TEST(CIColorFiltersTest, NeutralInputsGiveTheInputBack) {
    QImage input(37, 23, QImage::Format_ARGB32_Premultiplied);
    uint32_t seed = 12345;
    for (int y = 0; y < input.height(); ++y)
        for (int x = 0; x < input.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            input.setPixel(x, y, qPremultiply(seed | (y % 3 == 0 ? 0xff000000u : 0u)));
        }
    const std::vector<std::pair<QString, Inputs>> neutral = {
        {"CIHueAdjust", {{"inputAngle", 0.0}}},
        {"CIColorControls", {}},
        {"CIExposureAdjust", {{"inputEV", 0.0}}},
        {"CIGammaAdjust", {{"inputPower", 1.0}}},
        {"CISepiaTone", {{"inputIntensity", 0.0}}},
        {"CIColorPosterize", {{"inputLevels", 255.0}}},
        {"CIAffineTransform", {}},
    };
    for (const auto& [name, inputs] : neutral) EXPECT_EQ(Apply(name, inputs, input), input) << name.toStdString();
}

TEST(CIColorFiltersTest, NumbersAreLimitedAndNaNGivesTheDefault) {
    const QImage input = Fixtures();
    const double nan = std::nan("");
    struct Limit {
        const char* filter;
        const char* key;
        double wild;
        double limitedTo;
    };
    const Limit limits[] = {
        {"CIHueAdjust", "inputAngle", 1e9, 2 * kPi},
        {"CIColorControls", "inputSaturation", 1e9, 10},
        {"CIColorControls", "inputContrast", -5, 0},
        {"CIColorControls", "inputBrightness", -1e9, -2},
        {"CIExposureAdjust", "inputEV", 1e9, 10},
        {"CIExposureAdjust", "inputEV", -1e9, -10},
        {"CIGammaAdjust", "inputPower", 1e9, 10},
        {"CIGammaAdjust", "inputPower", -3, 0.01},
        {"CISepiaTone", "inputIntensity", 7, 1},
        {"CIColorPosterize", "inputLevels", 1e9, 300},
    };
    for (const Limit& l : limits) {
        const QString f = QString::fromLatin1(l.filter), k = QString::fromLatin1(l.key);
        EXPECT_EQ(Apply(f, {{k, l.wild}}, input), Apply(f, {{k, l.limitedTo}}, input)) << l.filter << " " << l.wild;
        EXPECT_EQ(Apply(f, {{k, nan}}, input), Apply(f, {}, input)) << l.filter << " NaN";
    }
}

// The colour kernels read a picture's own rows and write each result once:
// every pixel of the tile is written (transparent ones too, over whatever
// the tile held), and a tile reaching past the picture gives the same
// pixels inside it as a tile within it, transparent outside.
TEST(CIColorFiltersTest, TilesInsideAndAcrossThePicturesEdgeAreWrittenWhole) {
    QImage input(9, 5, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < input.height(); ++y)
        for (int x = 0; x < input.width(); ++x)
            input.setPixel(x, y, (x + y) % 4 == 0 ? 0u : qPremultiply(qRgba(20 * x, 40 * y, 90, y == 2 ? 128 : 255)));
    for (const char* name : {"CIGammaAdjust", "CIColorControls"}) {
        const CIFilterRef f = CIFilter::filterWithName(QString::fromLatin1(name));
        f->setValueForKey(CIImage::imageWithCGImage(input), QStringLiteral("inputImage"));
        if (QString::fromLatin1(name) == QStringLiteral("CIColorControls"))
            f->setValueForKey(1.5, QStringLiteral("inputSaturation"));
        const CIImageRef out = f->outputImage();
        const QImage whole = CIContext::context()->createCGImageFromRect(out, out->extent());
        // Core Image rows count upwards: region (2, 1, 5, 3) is picture rows 1..3.
        QImage inside(5, 3, QImage::Format_ARGB32_Premultiplied);
        inside.fill(0xdeadbeefu);
        out->RenderRegionInto(QRect(2, 1, 5, 3), inside);
        EXPECT_EQ(inside, whole.copy(2, 1, 5, 3)) << name;
        QImage across(6, 4, QImage::Format_ARGB32_Premultiplied);
        across.fill(0xdeadbeefu);
        out->RenderRegionInto(QRect(6, -1, 6, 4), across); // picture columns 6..11, rows 2..5
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                const QPoint at(6 + x, 2 + y);
                EXPECT_EQ(across.pixel(x, y), input.rect().contains(at) ? whole.pixel(at) : 0u) << name << " " << x << "," << y;
            }
    }
}

// Where the processor has AVX-512 byte permutes the tone curves look up
// opaque pixels sixteen at a time; the portable loop must give the same
// bytes: every value in each channel, rows whose width leaves a remainder,
// and translucent and transparent pixels at the start, inside and at the
// end of a group of sixteen (the group falls back to one at a time).
TEST(CIColorFiltersTest, CurvesAreTheSameBytesOnThePortableLoops) {
    QImage input(83, 9, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < input.height(); ++y)
        for (int x = 0; x < input.width(); ++x) {
            const int v = (y * input.width() + x) * 7;
            input.setPixel(x, y, qRgb(v & 0xff, (v >> 3) & 0xff, (255 - v) & 0xff));
        }
    for (const QPoint at : {QPoint(0, 1), QPoint(21, 2), QPoint(47, 2), QPoint(82, 3), QPoint(16, 5), QPoint(40, 7)})
        input.setPixel(at, qPremultiply(qRgba(200, 90, 30, 9 * at.x())));
    input.setPixel(33, 4, 0u);
    const struct {
        const char* name;
        Inputs inputs;
    } curves[] = {{"CIGammaAdjust", {}},
                  {"CIGammaAdjust", {{QStringLiteral("inputPower"), 2.2}}},
                  {"CIExposureAdjust", {{QStringLiteral("inputEV"), -1.3}}},
                  {"CIColorPosterize", {{QStringLiteral("inputLevels"), 3}}}};
    for (const auto& c : curves) {
        const QImage fast = Apply(QString::fromLatin1(c.name), c.inputs, input);
        CIKernel::ScopedPortableKernels portable;
        EXPECT_EQ(fast, Apply(QString::fromLatin1(c.name), c.inputs, input)) << c.name;
    }
}

TEST(CIColorFiltersTest, AffineTransformSamplesBilinearlyAtTheMovedPlace) {
    // 4 × 2 of 2 × 2 blocks: halving averages each block.
    QImage input(8, 4, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) input.setPixel(x, y, qRgb(x * 30, y * 60, (x + y) % 2 ? 200 : 0));
    const CIFilterRef f = CIFilter::filterWithName(QStringLiteral("CIAffineTransform"));
    f->setValueForKey(CIImage::imageWithCGImage(input), QStringLiteral("inputImage"));
    NSAffinTransform half = NSAffinTransform::transform();
    half.scaleBy(0.5f);
    f->setValueForKey(half, QStringLiteral("inputTransform"));
    CIImageRef out = f->outputImage();
    EXPECT_EQ(out->extent(), QRectF(0, 0, 4, 2));
    const QImage small = CIContext::context()->createCGImageFromRect(out, out->extent());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const QRgb p[4] = {input.pixel(2 * x, 2 * y), input.pixel(2 * x + 1, 2 * y), input.pixel(2 * x, 2 * y + 1),
                               input.pixel(2 * x + 1, 2 * y + 1)};
            auto mean = [&](int (*ch)(QRgb)) { return int(std::lround((ch(p[0]) + ch(p[1]) + ch(p[2]) + ch(p[3])) / 4.0)); };
            EXPECT_TRUE(Near(small.pixel(x, y), qRgb(mean(qRed), mean(qGreen), mean(qBlue)))) << x << "," << y;
        }

    // Moved by (3, 1) in Core Image space (y upwards): the extent moves, the
    // pixels stay; outside the input counts as transparent.
    NSAffinTransform move = NSAffinTransform::transform();
    move.translateXByYBy(3, 1);
    f->setValueForKey(move, QStringLiteral("inputTransform"));
    out = f->outputImage();
    EXPECT_EQ(out->extent(), QRectF(3, 1, 8, 4));
    EXPECT_EQ(CIContext::context()->createCGImageFromRect(out, out->extent()), input);
    const QImage around = CIContext::context()->createCGImageFromRect(out, QRectF(2, 0, 10, 6));
    EXPECT_EQ(around.pixel(0, 0), 0u);
    EXPECT_EQ(around.pixel(1, 1), input.pixel(0, 0));
    EXPECT_EQ(around.pixel(9, 5), 0u);

    // A transform that cannot be inverted gives an empty image.
    NSAffinTransform flat = NSAffinTransform::transform();
    flat.scaleBy(0);
    f->setValueForKey(flat, QStringLiteral("inputTransform"));
    EXPECT_TRUE(f->outputImage()->extent().isEmpty());
}
