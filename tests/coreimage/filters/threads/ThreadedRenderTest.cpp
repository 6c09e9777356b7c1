// Renders cut into tiles on many threads give the bytes of a render on one
// thread, for every filter (blurs, edges, motion, cells and tiles included),
// the HSV chain, a scaled preview and transition frames; appliers on two
// threads at once share the pixel pool.
#include "../FilterFixtures.h"

#include "../StylizeFixtures.h"
#include "../TransitionFixtures.h"

#include "coreimage/filters/CellFilters.h"
#include "coreimage/filters/ColorFilters.h"
#include "coreimage/filters/EdgeFilters.h"
#include "coreimage/filters/GaussianFilters.h"
#include "coreimage/filters/GeometryFilters.h"
#include "coreimage/filters/ZbCIFilterApplier.h"
#include "coreimage/filters/ZbCITransitionApplier.h"
#include "coreimage/filters/ZbCustomCIHSVAdjust.h"
#include "platform/imaging/PixelPool.h"

#include <QtGui/QPainter>
#include <gtest/gtest.h>
#include <thread>

using namespace kavio;
using namespace kavio::ZbCoreImage;
using imaging::PixelPool;

namespace {

// Nothing is shared between calls: each one makes its own filter objects in the same order with
// the same settings. The two-thread test depends on both, since each thread calls this for itself
// and results are matched to expectations by position.
std::vector<std::pair<const char*, ZbCIFilterRef>> Filters() {
    auto hue = std::make_shared<ZbCIHueAdjust>();
    hue->inputAngle(1.1);
    auto controls = std::make_shared<ZbCIColorControls>();
    controls->inputSaturation(1.7f);
    controls->inputBrightness(0.05f);
    controls->inputContrast(1.3f);
    auto exposure = std::make_shared<ZbCIExposureAdjust>();
    auto gamma = std::make_shared<ZbCIGammaAdjust>();
    auto sepia = std::make_shared<ZbCISepiaTone>();
    sepia->inputIntensity(0.6f);
    auto posterize = std::make_shared<ZbCIColorPosterize>();
    auto affine = std::make_shared<ZbCIAffineTransform>();
    CocoaLibMod::NSAffinTransform t = CocoaLibMod::NSAffinTransform::transform();
    t.rotateByDegrees(17);
    t.scaleBy(0.7f);
    affine->inputTransform(t);
    auto hsv = std::make_shared<ZbCustomCIHSVAdjust>();
    hsv->InputHue(-0.4);
    hsv->InputSat(0.8);
    auto blur = std::make_shared<ZbCIGaussianBlur>();
    blur->inputRadius(7.3f);
    auto unsharp = std::make_shared<ZbCIUnsharpMask>();
    unsharp->inputIntensity(1.2f);
    auto bloom = std::make_shared<ZbCIBloom>();
    bloom->inputRadius(4);
    auto gloom = std::make_shared<ZbCIGloom>();
    gloom->inputIntensity(0.8f);
    auto edges = std::make_shared<ZbCIEdges>();
    edges->inputIntensity(3);
    auto noise = std::make_shared<ZbCINoiseReduction>();
    noise->inputNoiseLevel(0.1f);
    std::vector<std::pair<const char*, ZbCIFilterRef>> all{
        {"hue", hue},     {"controls", controls}, {"exposure", exposure},   {"gamma", gamma},
        {"sepia", sepia}, {"posterize", posterize}, {"affine", affine}, {"hsv chain", hsv},
        {"blur", blur},   {"unsharp", unsharp},   {"bloom", bloom},         {"gloom", gloom},
        {"edges", edges}, {"edge work", std::make_shared<ZbCIEdgeWork>()}, {"noise reduction", noise}};
    // The stylize filters go after the fifteen listed here, so they pass through the same tests
    // without being named in this file.
    for (const auto& entry : test::StylizeFilters()) all.push_back(entry);
    return all;
}

// This gives the reference image. The limit ends with the scope on return, so a lambda that only
// prepared a render for later would escape it.
QImage OnOneThread(const std::function<QImage()>& render) {
    PixelPool::Limits one;
    one.maxThreads = 1;
    PixelPool::ScopedLimits scope(one);
    return render();
}

QImage OnAllThreads(const std::function<QImage()>& render) {
    PixelPool::Limits many;
    // A threshold of zero and tiles of three lines make even small pictures split, the 0.3
    // previews among them; the thread count stays at its default.
    many.parallelFrom = 0;
    many.linesPerTile = 3;
    PixelPool::ScopedLimits scope(many);
    return render();
}

} // namespace

TEST(ThreadedRenderTest, ManyThreadsGiveTheBytesOfOne) {
    const Picture picture = test::NoisyPicture(301, 211, 42, true);
    for (const auto& [label, filter] : Filters()) {
        const auto full = [&, f = filter] { return test::Render(f, picture); };
        const QImage one = OnOneThread(full);
        // A null reference would equal another null image and hide a filter that produced nothing,
        // so the test stops here first.
        ASSERT_FALSE(one.isNull()) << label;
        EXPECT_EQ(OnAllThreads(full), one) << label;

        // The applier is made inside the lambda, so the threaded and the single-thread preview
        // each start from a new one and no result held by the first can answer for the second.
        const auto scaled = [&, f = filter] {
            ZbCIFilterApplier applier(picture, f);
            return applier.ExecuteFilter(0.3f, Picture(), true)->Image();
        };
        EXPECT_EQ(OnAllThreads(scaled), OnOneThread(scaled)) << label << " scaled";
    }
}

TEST(ThreadedRenderTest, AppliersOnTwoThreadsAtOnce) {
    const Picture picture = test::NoisyPicture(256, 300, 7, true);
    const auto filters = Filters();
    std::vector<QImage> expected;
    // The references are made before either thread starts, one per filter in list order.
    for (const auto& entry : filters) expected.push_back(OnOneThread([&] { return test::Render(entry.second, picture); }));

    // Each thread makes its own filters: a filter serves one thread at a time.
    std::vector<QImage> results[2];
    // Each run appends only to its own element of results, so the vectors need no lock; the main
    // thread reads them after both joins.
    auto run = [&](int which) {
        PixelPool::Limits many;
        many.parallelFrom = 0;
        many.linesPerTile = 5;
        PixelPool::ScopedLimits scope(many);
        // Three rounds append the whole list three times. With n filters, result n + 2 is the
        // third filter of the second round, and i % n leads back to expected[2], the exposure
        // filter.
        for (int round = 0; round < 3; ++round)
            for (const auto& entry : Filters()) results[which].push_back(test::Render(entry.second, picture));
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    for (const auto& r : results) {
        // The size check comes first because the loop below trusts positions: one missing image
        // would shift all later comparisons onto the wrong filter.
        ASSERT_EQ(r.size(), expected.size() * 3);
        for (size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r[i], expected[i % expected.size()]) << filters[i % expected.size()].first;
    }
}

TEST(ThreadedRenderTest, TransitionFramesOnManyThreadsGiveTheBytesOfOne) {
    // Both pictures have the size of the surface painted below, 203 by 151.
    const Picture a = test::NoisyPicture(203, 151, 8), b = test::NoisyPicture(203, 151, 9);
    for (const bool direct : {true, false}) {
        // Transition, sub-filter, applier and surface are all made anew for each frame, so the
        // second render cannot profit from state left by the first.
        const auto frame = [&] {
            auto t = std::make_shared<test::Dissolve>();
            auto crystallize = std::make_shared<ZbCICrystallize>();
            crystallize->inputCenter(0.5f, 0.5f);
            t->SetSubFilter(test::SubFilter(crystallize, QStringLiteral("inputRadius"), 1, 25));
            ZbCITransitionApplier applier(a, b, t, direct);
            QImage surface(203, 151, QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds uninitialised memory. Clearing it makes pixels the applier leaves
            // alone equal in both frames, and gives the last check a known value for "nothing
            // drawn".
            surface.fill(0);
            QPainter painter(&surface);
            applier.ExecuteFilter(&painter, 0.3);
            // The painter must let go of the surface before the image is returned.
            painter.end();
            return surface;
        };
        const QImage one = OnOneThread(frame);
        EXPECT_EQ(OnAllThreads(frame), one) << direct;
        // Two blank surfaces would also be equal; a non-zero pixel near the middle shows that the
        // frame was really drawn.
        EXPECT_NE(one.pixel(100, 75), 0u);
    }
}
