// The edge family's kernels (edges, edge work, noise reduction): every pixel
// of small fixtures (a flat field, one bright pixel, a step edge, a
// half-transparent patch) against the definitions worked out here in double
// precision, ±2 per channel; a flat field gives black edges and stays as it
// is under noise reduction; limited inputs.
#include "CIFilterChecks.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>

using namespace kavio;
using namespace kavio::CocoaLibMod;

namespace {

using CIEdgeFiltersTestInputs = test::FilterNumbers;
using test::FilledImage;
using test::Pack;
using Px = test::Components;

// Runs the filter and also checks that its output extent is that of the input, since these kernels
// look at neighbours yet must not grow the picture. The check is not fatal, so the pixels are
// still returned and compared.
QImage CIEdgeFiltersTestApply(const QString& name, const CIEdgeFiltersTestInputs& numbers, const QImage& input) {
    const test::FilterOutput out = test::ApplyFilter(name, numbers, input);
    EXPECT_EQ(out.extent, QRectF(0, 0, input.width(), input.height())) << name.toStdString();
    return out.pixels;
}

// The pixel at (x, y), places beyond the picture repeating its edge pixels.
Px At(const QImage& in, int x, int y) {
    // Clamping each coordinate on its own also covers the corners: (-1, -1) reads pixel (0, 0).
    return test::ComponentsOf(in.pixel(std::clamp(x, 0, in.width() - 1), std::clamp(y, 0, in.height() - 1)));
}

// The weights add up to 1, so a grey keeps its value and the result stays on the scale of the
// components, 0 to 255.
double Luma(const Px& p) { return 0.2125 * p[0] + 0.7154 * p[1] + 0.0721 * p[2]; }

// Length of the Sobel gradient of a function of the place.
double Sobel(const std::function<double(int, int)>& v, int x, int y) {
    // Right column minus left, weighted 1, 2, 1. A vertical step of 10 between flat sides gives gx
    // = 40 and gy = 0, so the length is 4 times the step.
    const double gx = (v(x + 1, y - 1) - v(x - 1, y - 1)) + 2 * (v(x + 1, y) - v(x - 1, y)) + (v(x + 1, y + 1) - v(x - 1, y + 1));
    // Upper row minus lower; the sign is lost in the square below.
    const double gy = (v(x - 1, y - 1) + 2 * v(x, y - 1) + v(x + 1, y - 1)) - (v(x - 1, y + 1) + 2 * v(x, y + 1) + v(x + 1, y + 1));
    return std::sqrt(gx * gx + gy * gy);
}


using Fixture = test::KernelFixture;

// The kernel fixtures, and a step below the default noise level.
std::vector<Fixture> CIEdgeFiltersTestFixtures() {
    std::vector<Fixture> all = test::KernelFixtures(11, 9);
    // The step of 3 lies under the default noise level of 0.02 * 255 = 5.1, so noise reduction has
    // an actual edge to smooth rather than sharpen.
    QImage low = FilledImage(10, 8, qRgb(100, 100, 100));
    for (int y = 0; y < 8; ++y)
        for (int x = 5; x < 10; ++x) low.setPixel(x, y, qRgb(103, 103, 103));
    all.push_back({"low step", low});
    return all;
}

// Compares the filter with a reference on every fixture. The reference gets the whole input image
// and a place, so it can read neighbours, and returns components that are packed before comparing,
// within 2 per channel.
void ExpectEverywhere(const QString& name, const CIEdgeFiltersTestInputs& inputs, const std::function<Px(const QImage&, int, int)>& ref) {
    for (const Fixture& f : CIEdgeFiltersTestFixtures()) {
        test::ExpectPixels(
            CIEdgeFiltersTestApply(name, inputs, f.image), [&](int x, int y) { return Pack(ref(f.image, x, y)); }, 2, f.label);
    }
}

} // namespace

TEST(CIEdgeFiltersTest, EdgesAreTheSobelLengthTimesTheIntensity) {
    for (const double i : {1.0, 0.3}) {
        SCOPED_TRACE(i);
        ExpectEverywhere(QStringLiteral("CIEdges"), {{QStringLiteral("inputIntensity"), i}},
                         [i](const QImage& in, int x, int y) {
                             // Starting from the source pixel carries its alpha over; only the
                             // three colours are replaced below, each by the gradient of its own
                             // channel.
                             Px out = At(in, x, y);
                             for (size_t c = 0; c < 3; ++c)
                                 out[c] = i * Sobel([&](int xx, int yy) { return At(in, xx, yy)[c]; }, x, y);
                             return out;
                         });
    }
}

TEST(CIEdgeFiltersTest, EdgesOfAFlatFieldAreBlack) {
    // A high intensity would magnify even a small stray gradient. The comparison is exact, without
    // the tolerance used elsewhere.
    const QImage out = CIEdgeFiltersTestApply(QStringLiteral("CIEdges"), {{QStringLiteral("inputIntensity"), 10}},
                             FilledImage(40, 30, qRgb(123, 45, 67)));
    EXPECT_EQ(out, FilledImage(40, 30, qRgb(0, 0, 0)));
}

TEST(CIEdgeFiltersTest, NoiseReductionSmoothsBelowTheLevelAndSharpensAbove) {
    const double n = 0.02, s = 0.4;
    ExpectEverywhere(QStringLiteral("CINoiseReduction"),
                     {{QStringLiteral("inputNoiseLevel"), n}, {QStringLiteral("inputSharpness"), s}},
                     [n, s](const QImage& in, int x, int y) {
                         const Px p = At(in, x, y);
                         // Sums of differences from the centre, kept apart: neighbours close in
                         // luma pull the pixel towards them, the others push it away.
                         Px near{0, 0, 0, 0}, far{0, 0, 0, 0};
                         for (int j = -1; j <= 1; ++j)
                             for (int i = -1; i <= 1; ++i) {
                                 if (i == 0 && j == 0) continue;
                                 const Px q = At(in, x + i, y + j);
                                 // Luma alone decides the group, for all three channels together.
                                 // The level is a fraction of full scale, hence the 255.
                                 Px& sum = std::abs(Luma(q) - Luma(p)) <= n * 255 ? near : far;
                                 for (size_t c = 0; c < 3; ++c) sum[c] += q[c] - p[c];
                             }
                         Px out = p;
                         // Divided by 9 although there are eight neighbours: the centre counts
                         // with difference 0, so if all are near the result is the plain 3 × 3
                         // mean. Beside the low step, three neighbours at 103 around a 100 give
                         // 100 + 9 / 9 = 101. Beside a step of 50 they are far, and the pixel
                         // drops by 0.4 * 150 / 9, about 6.7.
                         for (size_t c = 0; c < 3; ++c) out[c] = p[c] + (near[c] - s * far[c]) / 9;
                         return out;
                     });
    const QImage flat = FilledImage(20, 10, qRgb(10, 200, 90));
    EXPECT_EQ(CIEdgeFiltersTestApply(QStringLiteral("CINoiseReduction"), {}, flat), flat);
}

TEST(CIEdgeFiltersTest, EdgeWorkInksTheBlurredLumaGradient) {
    // Sigma 0 is the case without blur: the window shrinks to the pixel itself. Sigma 1 gives a
    // reach of 3, a 7 × 7 window.
    for (const double sigma : {0.0, 1.0}) {
        SCOPED_TRACE(sigma);
        ExpectEverywhere(QStringLiteral("CIEdgeWork"), {{QStringLiteral("inputRadius"), sigma}},
                         [sigma](const QImage& in, int x, int y) {
                             // The luma blurred over the places inside (edges repeated beyond).
                             const int r = sigma > 0 ? int(std::ceil(3 * sigma)) : 0;
                             auto blurred = [&](int bx, int by) {
                                 // Sobel asks for places one beyond the border. Clamping the
                                 // centre repeats the blurred edge value there, which differs from
                                 // blurring a picture with repeated edges.
                                 bx = std::clamp(bx, 0, in.width() - 1);
                                 by = std::clamp(by, 0, in.height() - 1);
                                 double sum = 0, weight = 0;
                                 for (int j = -r; j <= r; ++j)
                                     for (int i = -r; i <= r; ++i) {
                                         const int xx = bx + i, yy = by + j;
                                         // Places outside are left out of both sums, and dividing
                                         // by the weight actually gathered keeps borders from
                                         // darkening. The centre is inside after the clamp, so the
                                         // weight is never 0.
                                         if (xx < 0 || yy < 0 || xx >= in.width() || yy >= in.height()) continue;
                                         // The separate case for sigma 0 avoids 0 / 0 in the
                                         // exponent.
                                         const double w = sigma > 0 ? std::exp(-(i * i + j * j) / (2 * sigma * sigma)) : 1;
                                         sum += w * Luma(At(in, xx, yy)) / 255;
                                         weight += w;
                                     }
                                 return sum / weight;
                             };
                             // Dividing by 4 undoes the 1, 2, 1 weights, so an unblurred
                             // black-to-white step gives 1. A Gaussian blur lowers the peak slope
                             // of a unit step to 1 / (sigma √(2π)); the factor makes up for that,
                             // about 2.51 at sigma 1, and the maximum keeps it from weakening
                             // edges at small sigmas.
                             const double e = Sobel(blurred, x, y) / 4 * std::max(1.0, sigma * std::sqrt(2 * M_PI));
                             // No ink up to e = 0.1, full ink from 0.2, linear between: 0.15 gives
                             // one half.
                             const double ink = std::clamp(10 * (e - 0.1), 0.0, 1.0);
                             const Px p = At(in, x, y);
                             // White times alpha is the premultiplied paper, darkened by the ink.
                             // The source colour enters only through its luma, and alpha passes
                             // unchanged.
                             const double grey = (1 - ink) * p[3];
                             return Px{grey, grey, grey, p[3]};
                         });
    }
}

TEST(CIEdgeFiltersTest, DefaultsAndLimits) {
    const struct {
        const char* filter;
        const char* key;
        double value;
    } defaults[] = {{"CIEdges", "inputIntensity", 1},
                    {"CIEdgeWork", "inputRadius", 3},
                    {"CINoiseReduction", "inputNoiseLevel", 0.02},
                    {"CINoiseReduction", "inputSharpness", 0.4}};
    // Read from a new filter on which nothing has been set.
    for (const auto& d : defaults)
        EXPECT_EQ(CIFilter::filterWithName(QString::fromLatin1(d.filter))->valueForKey(QString::fromLatin1(d.key)).AsNumber().doubleValue(),
                  d.value)
            << d.filter << " " << d.key;

    // Picked by position, so reordering the fixtures changes which image the limits are tried on.
    const QImage image = CIEdgeFiltersTestFixtures()[2].image;
    const struct {
        const char* filter;
        const char* key;
        double wild, limited;
    } cases[] = {{"CIEdges", "inputIntensity", 1e9, 100},      {"CIEdges", "inputIntensity", NAN, 1},
                 {"CIEdgeWork", "inputRadius", 1e9, 50},       {"CIEdgeWork", "inputRadius", -1, 0},
                 {"CINoiseReduction", "inputNoiseLevel", 1e9, 1}, {"CINoiseReduction", "inputSharpness", 1e9, 10},
                 {"CINoiseReduction", "inputSharpness", NAN, 0.4}};
    // Both sides come from the filter itself, so this shows that the wild number acts exactly like
    // its limit, not that the pixels are right; the tests above do that. The NaN rows expect the
    // defaults listed earlier, 1 and 0.4, rather than either end of the range.
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.filter), key = QString::fromLatin1(c.key);
        EXPECT_EQ(CIEdgeFiltersTestApply(name, {{key, c.wild}}, image), CIEdgeFiltersTestApply(name, {{key, c.limited}}, image))
            << c.filter << " " << c.key << " " << c.wild;
    }
}
