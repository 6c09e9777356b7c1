// The Gaussian family's kernels (blur, unsharp mask, bloom, gloom): every
// pixel of small fixtures (a flat field, one bright pixel, a step edge, a
// half-transparent patch) against the definitions worked out here in double
// precision with the exact truncated Gaussian, ±2 per channel; extents,
// means and neutral intensities; limited inputs.
#include "CIFilterChecks.h"

#include "platform/imaging/CIGaussian.h"
#include "platform/imaging/PortableKernels.h"
#include "platform/imaging/PixelPool.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>

using namespace kavio;
using namespace kavio::CocoaLibMod;

namespace {

using CIGaussianFiltersTestInputs = test::FilterNumbers;
using test::ApplyFilter;
using test::ExpectPixels;
using test::FilledImage;
using test::Pack;

using CIGaussianFiltersTestPx = test::Components;
constexpr auto Comp = test::ComponentsOf;

// The exact Gaussian of σ cut off at ⌈3σ⌉, normalised.
std::vector<double> Kernel(double sigma) {
    const int r = int(std::ceil(3 * sigma));
    std::vector<double> w;
    double sum = 0;
    for (int k = -r; k <= r; ++k) {
        w.push_back(std::exp(-double(k * k) / (2 * sigma * sigma)));
        sum += w.back();
    }
    for (double& v : w) v /= sum;
    return w;
}

// The blur at pixel (x, y) of the image (top-down places; outside the
// picture transparent). With `within` the weights of the places inside are
// scaled to sum to 1.
CIGaussianFiltersTestPx Blur(const QImage& in, double sigma, int x, int y, bool within) {
    const std::vector<double> w = Kernel(sigma);
    const int r = int(w.size() / 2);
    CIGaussianFiltersTestPx sum{0, 0, 0, 0};
    double weight = 0;
    for (int j = -r; j <= r; ++j)
        for (int i = -r; i <= r; ++i) {
            const int xx = x + i, yy = y + j;
            if (xx < 0 || yy < 0 || xx >= in.width() || yy >= in.height()) continue;
            const double ww = w[size_t(i + r)] * w[size_t(j + r)];
            const CIGaussianFiltersTestPx p = Comp(in.pixel(xx, yy));
            for (int c = 0; c < 4; ++c) sum[size_t(c)] += ww * p[size_t(c)];
            weight += ww;
        }
    if (within && weight > 0)
        for (double& v : sum) v /= weight;
    return sum;
}


using CIGaussianFiltersTestFixture = test::KernelFixture;
std::vector<CIGaussianFiltersTestFixture> CIGaussianFiltersTestFixtures() { return test::KernelFixtures(15, 11); }

// The expected pixel (x, y) of a blend filter's output from the input pixel
// p and the within-input blur b.
using BlendRef = std::function<CIGaussianFiltersTestPx(const CIGaussianFiltersTestPx& p, const CIGaussianFiltersTestPx& b)>;

void ExpectBlend(const QString& name, const CIGaussianFiltersTestInputs& inputs, double sigma, const BlendRef& blend) {
    for (const CIGaussianFiltersTestFixture& f : CIGaussianFiltersTestFixtures()) {
        const test::FilterOutput out = ApplyFilter(name, inputs, f.image);
        ASSERT_EQ(out.extent, QRectF(0, 0, f.image.width(), f.image.height())) << f.label;
        ExpectPixels(
            out.pixels,
            [&](int x, int y) { return Pack(blend(Comp(f.image.pixel(x, y)), Blur(f.image, sigma, x, y, true))); }, 2,
            f.label);
    }
}

// The un-premultiplied blend of bloom and gloom: f(u, v) on components 0..1.
BlendRef Unpremultiplied(const std::function<double(double, double)>& f) {
    return [f](const CIGaussianFiltersTestPx& p, const CIGaussianFiltersTestPx& b) {
        CIGaussianFiltersTestPx out = p;
        for (size_t c = 0; c < 3; ++c) {
            const double u = p[3] > 0 ? std::min(1.0, p[c] / p[3]) : 0.0;
            const double v = b[3] > 0 ? std::clamp(b[c] / b[3], 0.0, 1.0) : 0.0;
            out[c] = f(u, v) * p[3];
        }
        return out;
    };
}

} // namespace

TEST(CIGaussianFiltersTest, GaussianBlurMatchesTheExactGaussian) {
    for (const double sigma : {1.0, 2.5}) {
        const int r = int(std::ceil(3 * sigma));
        for (const CIGaussianFiltersTestFixture& f : CIGaussianFiltersTestFixtures()) {
            SCOPED_TRACE(std::string(f.label) + " σ " + std::to_string(sigma));
            const test::FilterOutput out =
                ApplyFilter(QStringLiteral("CIGaussianBlur"), {{QStringLiteral("inputRadius"), sigma}}, f.image);
            ASSERT_EQ(out.extent, QRectF(-r, -r, f.image.width() + 2 * r, f.image.height() + 2 * r));
            ExpectPixels(
                out.pixels, [&](int x, int y) { return Pack(Blur(f.image, sigma, x - r, y - r, false)); }, 2, f.label);
        }
    }
}

// The blur of the whole picture over the output's extent (grown by the
// reach), worked out separably in double precision: rows [i][c] of the
// output from its top-left, components as Components.
using Plane = std::vector<std::vector<CIGaussianFiltersTestPx>>;

Plane ExactBlur(const QImage& in, double sigma) {
    const std::vector<double> w = Kernel(sigma);
    const int r = int(w.size() / 2);
    const int ow = in.width() + 2 * r, oh = in.height() + 2 * r;
    // Along the rows first (input rows, output columns), then down the columns.
    Plane across(size_t(in.height()), std::vector<CIGaussianFiltersTestPx>(size_t(ow), CIGaussianFiltersTestPx{}));
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < ow; ++x)
            for (int i = -r; i <= r; ++i) {
                const int xx = x - r + i;
                if (xx < 0 || xx >= in.width()) continue;
                const CIGaussianFiltersTestPx p = Comp(in.pixel(xx, y));
                for (size_t c = 0; c < 4; ++c) across[size_t(y)][size_t(x)][c] += w[size_t(i + r)] * p[c];
            }
    Plane out(size_t(oh), std::vector<CIGaussianFiltersTestPx>(size_t(ow), CIGaussianFiltersTestPx{}));
    for (int y = 0; y < oh; ++y)
        for (int j = -r; j <= r; ++j) {
            const int yy = y - r + j;
            if (yy < 0 || yy >= in.height()) continue;
            for (int x = 0; x < ow; ++x)
                for (size_t c = 0; c < 4; ++c) out[size_t(y)][size_t(x)][c] += w[size_t(j + r)] * across[size_t(yy)][size_t(x)][c];
        }
    return out;
}

TEST(CIGaussianFiltersTest, BlurStaysWithinOneStepOfTheExactGaussianAtEveryReach) {
    // Noise with a half-transparent band: from the smallest radius up to the
    // widest worked out in fixed point (reach 20) and just past it (floats),
    // every component within 1 of the exact blur, and the mean difference a
    // small part of a step (no drift from the fixed point's cut products;
    // the float blur's own rounding gives about 0.02 here).
    QImage noisy = test::NoisyImage(70, 40, 777);
    for (int y = 25; y < 32; ++y)
        for (int x = 0; x < noisy.width(); ++x) noisy.setPixel(x, y, qPremultiply(qRgba(200, 90, 30, 128)));
    for (const double sigma : {0.2, 1.0, 3.0, 5.0, 6.6, 6.7}) {
        SCOPED_TRACE(sigma);
        const test::FilterOutput out =
            ApplyFilter(QStringLiteral("CIGaussianBlur"), {{QStringLiteral("inputRadius"), sigma}}, noisy);
        const auto exact = ExactBlur(noisy, sigma);
        ASSERT_EQ(out.pixels.height(), int(exact.size()));
        ASSERT_EQ(out.pixels.width(), int(exact[0].size()));
        double total = 0;
        int worst = 0;
        for (int y = 0; y < out.pixels.height(); ++y)
            for (int x = 0; x < out.pixels.width(); ++x) {
                const CIGaussianFiltersTestPx got = Comp(out.pixels.pixel(x, y));
                for (size_t c = 0; c < 4; ++c) {
                    const double d = got[c] - exact[size_t(y)][size_t(x)][c];
                    total += d;
                    worst = std::max(worst, int(std::ceil(std::abs(d) - 0.5)));
                }
            }
        EXPECT_LE(worst, 1);
        EXPECT_LT(std::abs(total) / (4.0 * out.pixels.width() * out.pixels.height()), 0.05);
    }
}

TEST(CIGaussianFiltersTest, BlurKeepsTransparentAndOpaqueExactAndIsTheSameInTinyTiles) {
    // An opaque white picture with a transparent hole wider than the blur's
    // reach: the hole's middle stays transparent and the white far from the
    // hole stays white, to the bit, also at the widest fixed-point reach;
    // cut into tiles of one row on many threads, the same bytes as one tile.
    QImage holed = FilledImage(160, 150, 0xffffffffu);
    for (int y = 10; y < 140; ++y)
        for (int x = 10; x < 150; ++x) holed.setPixel(x, y, 0);
    for (const double sigma : {2.0, 6.6}) {
        SCOPED_TRACE(sigma);
        const int r = int(std::ceil(3 * sigma));
        test::FilterOutput one, tiny;
        {
            imaging::PixelPool::ScopedLimits scope(imaging::PixelPool::Limits{1, 0, 0});
            one = ApplyFilter(QStringLiteral("CIGaussianBlur"), {{QStringLiteral("inputRadius"), sigma}}, holed);
        }
        {
            imaging::PixelPool::ScopedLimits scope(imaging::PixelPool::Limits{8, 0, 1});
            tiny = ApplyFilter(QStringLiteral("CIGaussianBlur"), {{QStringLiteral("inputRadius"), sigma}}, holed);
        }
        EXPECT_EQ(one.pixels, tiny.pixels);
        EXPECT_EQ(one.pixels.pixel(r + 80, r + 75), 0u);
        const QImage wide = ApplyFilter(QStringLiteral("CIGaussianBlur"), {{QStringLiteral("inputRadius"), sigma}},
                                        FilledImage(3 * r, 3 * r, 0xffffffffu)).pixels;
        EXPECT_EQ(wide.pixel(2 * r, 2 * r), 0xffffffffu);
    }
}

TEST(CIGaussianFiltersTest, BlurIsTheSameBytesOnThePortableLoops) {
    // Where the processor has AVX2 the fixed-point blur runs loops written
    // for it; the portable ones must give the same bytes (widths that leave
    // remainders after whole vector blocks, a half-transparent band).
    QImage noisy = test::NoisyImage(93, 37, 4242);
    for (int y = 20; y < 26; ++y)
        for (int x = 0; x < noisy.width(); ++x) noisy.setPixel(x, y, qPremultiply(qRgba(30, 200, 90, 77)));
    for (const double sigma : {0.3, 1.7, 4.0, 6.6}) {
        const test::FilterOutput fast =
            ApplyFilter(QStringLiteral("CIGaussianBlur"), {{QStringLiteral("inputRadius"), sigma}}, noisy);
        CocoaLibMod::CIKernel::ScopedPortableKernels portable;
        const test::FilterOutput plain =
            ApplyFilter(QStringLiteral("CIGaussianBlur"), {{QStringLiteral("inputRadius"), sigma}}, noisy);
        EXPECT_EQ(fast.pixels, plain.pixels) << sigma;
    }
}

TEST(CIGaussianFiltersTest, BlurKeepsTheMeanInsideAndGrowsByThreeSigma) {
    // A noisy opaque picture: the mean of an interior block far from the
    // edges stays (the blur only moves light around), the extent grows by
    // ⌈3σ⌉ and the outermost pixels are nearly transparent.
    const QImage noisy = test::NoisyImage(120, 90, 12345);
    const double sigma = 4;
    const test::FilterOutput out = ApplyFilter(QStringLiteral("CIGaussianBlur"), {{QStringLiteral("inputRadius"), sigma}}, noisy);
    EXPECT_EQ(out.extent, QRectF(-12, -12, 144, 114));
    // Interior block [30, 90) × [30, 60) of the input, its mean over a
    // slightly smaller block so the blur cannot move light in or out.
    auto mean = [](const QImage& image, int x0, int y0, int w, int h, int channel) {
        double s = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) s += Comp(image.pixel(x, y))[size_t(channel)];
        return s / (w * h);
    };
    for (int c = 0; c < 3; ++c) {
        const double before = mean(noisy, 20, 20, 80, 50, c);
        const double after = mean(out.pixels, 32, 32, 80, 50, c);
        EXPECT_NEAR(after, before, 4.0) << "channel " << c;
    }
    EXPECT_LE(qAlpha(out.pixels.pixel(0, 0)), 1);
    EXPECT_LE(qAlpha(out.pixels.pixel(out.pixels.width() / 2, 0)), 2);
    EXPECT_EQ(qAlpha(out.pixels.pixel(out.pixels.width() / 2, out.pixels.height() / 2)), 255);
}

TEST(CIGaussianFiltersTest, UnsharpBloomAndGloomMatchTheirDefinitions) {
    const double sigma = 1.5, i = 0.8;
    const CIGaussianFiltersTestInputs inputs{{QStringLiteral("inputRadius"), sigma}, {QStringLiteral("inputIntensity"), i}};
    {
        SCOPED_TRACE("unsharp mask");
        ExpectBlend(QStringLiteral("CIUnsharpMask"), inputs, sigma, [i](const CIGaussianFiltersTestPx& p, const CIGaussianFiltersTestPx& b) {
            CIGaussianFiltersTestPx out = p;
            for (size_t c = 0; c < 3; ++c) out[c] = p[c] + i * (p[c] - b[c]);
            return out;
        });
    }
    {
        SCOPED_TRACE("bloom");
        ExpectBlend(QStringLiteral("CIBloom"), inputs, sigma,
                    Unpremultiplied([i](double u, double v) { return u + i * (1 - (1 - u) * (1 - v) - u); }));
    }
    {
        SCOPED_TRACE("gloom");
        ExpectBlend(QStringLiteral("CIGloom"), inputs, sigma,
                    Unpremultiplied([i](double u, double v) { return u + i * (u * v - u); }));
    }
}

TEST(CIGaussianFiltersTest, NeutralInputsGiveTheInputBack) {
    QImage image = CIGaussianFiltersTestFixtures()[3].image; // with a half-transparent patch
    image.setPixel(0, 0, qRgb(255, 255, 255));
    for (const char* name : {"CIUnsharpMask", "CIBloom", "CIGloom"}) {
        const test::FilterOutput out = ApplyFilter(QString::fromLatin1(name), {{QStringLiteral("inputIntensity"), 0}}, image);
        EXPECT_EQ(out.pixels, image) << name;
    }
    EXPECT_EQ(ApplyFilter(QStringLiteral("CIGaussianBlur"), {{QStringLiteral("inputRadius"), 0}}, image).pixels, image);
}

TEST(CIGaussianFiltersTest, DefaultsAreCoreImages) {
    const struct {
        const char* filter;
        const char* key;
        double value;
    } defaults[] = {{"CIGaussianBlur", "inputRadius", 10},   {"CIUnsharpMask", "inputRadius", 2.5},
                    {"CIUnsharpMask", "inputIntensity", 0.5}, {"CIBloom", "inputRadius", 10},
                    {"CIBloom", "inputIntensity", 0.5},       {"CIGloom", "inputRadius", 10},
                    {"CIGloom", "inputIntensity", 0.5}};
    for (const auto& d : defaults)
        EXPECT_EQ(CIFilter::filterWithName(QString::fromLatin1(d.filter))
                      ->valueForKey(QString::fromLatin1(d.key))
                      .AsNumber()
                      .doubleValue(),
                  d.value)
            << d.filter << " " << d.key;
}

TEST(CIGaussianFiltersTest, WildRadiiAndIntensitiesAreLimited) {
    const QImage image = CIGaussianFiltersTestFixtures()[2].image;
    struct Case {
        const char* filter;
        const char* key;
        double wild, limited;
    };
    const Case cases[] = {
        {"CIGaussianBlur", "inputRadius", 1e9, 100},   {"CIGaussianBlur", "inputRadius", -5, 0},
        {"CIGaussianBlur", "inputRadius", NAN, 10},    {"CIUnsharpMask", "inputRadius", 1e9, 100},
        {"CIUnsharpMask", "inputIntensity", 1e9, 10},  {"CIBloom", "inputIntensity", 1e9, 1},
        {"CIGloom", "inputIntensity", -3, 0},          {"CIGloom", "inputRadius", NAN, 10},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.filter), key = QString::fromLatin1(c.key);
        const test::FilterOutput wild = ApplyFilter(name, {{key, c.wild}}, image);
        const test::FilterOutput limited = ApplyFilter(name, {{key, c.limited}}, image);
        EXPECT_EQ(wild.extent, limited.extent) << c.filter << " " << c.key << " " << c.wild;
        EXPECT_EQ(wild.pixels, limited.pixels) << c.filter << " " << c.key << " " << c.wild;
    }
}

TEST(CIGaussianFiltersTest, BlurOfAComputedInputAndOfATileBeyondTheExtent) {
    // Chained after another blur (a computed input), the result is the same
    // as blurring that input's rendered pixels; a region far outside is
    // transparent.
    const QImage step = CIGaussianFiltersTestFixtures()[2].image;
    const CIFilterRef first = CIFilter::filterWithName(QStringLiteral("CIGaussianBlur"));
    first->setValueForKey(CIImage::imageWithCGImage(step), QStringLiteral("inputImage"));
    first->setValueForKey(1.0, QStringLiteral("inputRadius"));
    const CIImageRef middle = first->outputImage();
    const CIFilterRef second = CIFilter::filterWithName(QStringLiteral("CIUnsharpMask"));
    second->setValueForKey(middle, QStringLiteral("inputImage"));
    const CIImageRef out = second->outputImage();
    const QImage chained = CIContext::context()->createCGImageFromRect(out, out->extent());
    const QImage rendered = CIContext::context()->createCGImageFromRect(middle, middle->extent());
    const CIFilterRef alone = CIFilter::filterWithName(QStringLiteral("CIUnsharpMask"));
    alone->setValueForKey(CIImage::imageWithCGImage(rendered), QStringLiteral("inputImage"));
    const CIImageRef direct = alone->outputImage();
    EXPECT_EQ(chained, CIContext::context()->createCGImageFromRect(direct, direct->extent()));
    const QImage far = out->RenderRegion(QRect(500, 500, 8, 8));
    EXPECT_EQ(far, FilledImage(8, 8, 0));
}
