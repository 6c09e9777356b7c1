// Blur, sharpen, glow, noise-reduction and edge renders cut into tiles on
// many threads give the bytes of a render on one thread, full size and as a
// scaled preview, on a picture with transparent rows.
#include "../FilterFixtures.h"

#include "coreimage/filters/EdgeFilters.h"
#include "coreimage/filters/GaussianFilters.h"
#include "coreimage/filters/ZbCIFilterApplier.h"
#include "platform/imaging/PixelPool.h"

#include <gtest/gtest.h>

using namespace kavio;
using namespace kavio::ZbCoreImage;
using imaging::PixelPool;

namespace {

// Every call builds new filter objects, with the label kept only to name a failing filter in the
// test's messages.
std::vector<std::pair<const char*, ZbCIFilterRef>> Filters() {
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
    auto work = std::make_shared<ZbCIEdgeWork>();
    auto noise = std::make_shared<ZbCINoiseReduction>();
    noise->inputNoiseLevel(0.1f);
    return {{"blur", blur},   {"unsharp", unsharp}, {"bloom", bloom},          {"gloom", gloom},
            {"edges", edges}, {"edge work", work},  {"noise reduction", noise}};
}

// The limits hold only while the scope object lives, so the render has to run inside this function
// and hand back a finished image.
QImage OnOneThread(const std::function<QImage()>& render) {
    PixelPool::Limits one;
    one.maxThreads = 1;
    PixelPool::ScopedLimits scope(one);
    return render();
}

QImage OnAllThreads(const std::function<QImage()>& render) {
    PixelPool::Limits many;
    many.parallelFrom = 0;
    // Three lines a tile cut a 211-row output into 70 full tiles and a last one of a single row,
    // so kernels that read neighbouring rows cross many tile borders.
    many.linesPerTile = 3;
    PixelPool::ScopedLimits scope(many);
    return render();
}

} // namespace

TEST(BlurEdgeThreadedRenderTest, ManyThreadsGiveTheBytesOfOne) {
    const Picture picture = test::NoisyPicture(301, 211, 17, true);
    for (const auto& [label, filter] : Filters()) {
        // The init-capture is needed because a structured binding cannot be captured by reference
        // in C++17. It copies the pointer, so both renders use the same filter object.
        const auto full = [&, f = filter] { return test::Render(f, picture); };
        const QImage one = OnOneThread(full);
        // Two null images compare equal, so without this check a filter that renders nothing would
        // pass.
        ASSERT_FALSE(one.isNull()) << label;
        EXPECT_EQ(OnAllThreads(full), one) << label;

        const auto scaled = [&, f = filter] {
            ZbCIFilterApplier applier(picture, f);
            return applier.ExecuteFilter(0.3f, Picture(), true)->Image();
        };
        EXPECT_EQ(OnAllThreads(scaled), OnOneThread(scaled)) << label << " scaled";
    }
}
