// The preview copy of a filter: its lengths and absolute places scaled,
// everything else (and the filter itself) left as it was.
#include "FilterFixtures.h"

#include "coreimage/filters/CellFilters.h"
#include "coreimage/filters/EdgeFilters.h"
#include "coreimage/filters/GaussianFilters.h"
#include "coreimage/filters/MotionFilters.h"
#include "coreimage/filters/PreviewCopy.h"
#include "coreimage/filters/TileFilters.h"
#include "coreimage/filters/ZbCustomCIHSVAdjust.h"

#include <gtest/gtest.h>
#include <functional>
#include <vector>

namespace kavio {
namespace {

using namespace CocoaLibMod;
using ZbCoreImage::ZbCIFilter;
using ZbCoreImage::ZbCIFilterRef;

// An input as Core Image holds it: a number, or a vector's x and y.
std::vector<double> Held(const ZbCIFilter& f, const QString& key) {
    // The value is read from the bound Core Image filter and not from the recorded settings.
    // Whatever is not a vector is read as a number, so the key must name an input of one of these
    // two kinds.
    const CIValue v = f.GetCIFilter()->valueForKey(key);
    if (v.kind() == CIValue::Kind::Vector) return {v.AsVector().X(), v.AsVector().Y()};
    return {v.AsNumber().doubleValue()};
}

TEST(CoreImagePreviewCopy, LengthsAndPlacesScaleOtherInputsStay) {
    struct Input {
        const char* key;
        std::vector<double> full, copy;
    };
    // Each case makes its own filter, so no setting carries over to the next. For each input it
    // lists the value expected in the original and the value expected in the copy.
    struct Case {
        const char* what;
        std::function<ZbCIFilterRef()> make;
        std::vector<Input> inputs;
    };
    // The copies are made at 0.25. A quarter is a power of two, so the products are exact in
    // binary and can be compared without a tolerance: 2.5 becomes 0.625 and 150 becomes 37.5.
    // Cases that call no setter check the scaling of the class's default values.
    const Case cases[] = {
        {"Gaussian radius", [] { auto f = std::make_shared<ZbCIGaussianBlur>(); f->inputRadius(20); return f; },
         {{"inputRadius", {20}, {5}}}},
        {"bloom radius, not intensity",
         [] { auto f = std::make_shared<ZbCIBloom>(); f->inputRadius(8); f->inputIntensity(0.5f); return f; },
         {{"inputRadius", {8}, {2}}, {"inputIntensity", {0.5}, {0.5}}}},
        {"unsharp radius", [] { return std::make_shared<ZbCIUnsharpMask>(); }, {{"inputRadius", {2.5}, {0.625}}}},
        {"edge work radius", [] { return std::make_shared<ZbCIEdgeWork>(); }, {{"inputRadius", {3}, {0.75}}}},
        {"motion radius, not angle",
         [] { auto f = std::make_shared<ZbCIMotionBlur>(); f->inputAngle(0.5f); return f; },
         {{"inputRadius", {20}, {5}}, {"inputAngle", {double(0.5f)}, {double(0.5f)}}}},
        {"zoom: absolute centre, not the amount (a share)",
         [] { auto f = std::make_shared<ZbCIZoomBlur>(); f->inputCenter(200, 100, false); f->inputAmount(30); return f; },
         {{"inputCenter", {200, 100}, {50, 25}}, {"inputAmount", {30}, {30}}}},
        {"pixellate scale and default centre", [] { return std::make_shared<ZbCIPixellate>(); },
         {{"inputScale", {8}, {2}}, {"inputCenter", {150, 150}, {37.5, 37.5}}}},
        {"crystallize radius", [] { return std::make_shared<ZbCICrystallize>(); }, {{"inputRadius", {20}, {5}}}},
        {"pointillize radius", [] { return std::make_shared<ZbCIPointillize>(); }, {{"inputRadius", {20}, {5}}}},
        {"triangle width, not angle",
         [] { auto f = std::make_shared<ZbCITriangleTile>(); f->inputAngle(1); return f; },
         {{"inputWidth", {100}, {25}}, {"inputAngle", {1}, {1}}}},
        {"kaleidoscope: neither count nor angle", [] { auto f = std::make_shared<ZbCIKaleidoscope>(); f->inputAngle(1); return f; },
         {{"inputCount", {6}, {6}}, {"inputAngle", {1}, {1}}}},
        {"noise reduction: nothing", [] { return std::make_shared<ZbCINoiseReduction>(); },
         {{"inputNoiseLevel", {0.02}, {0.02}}, {"inputSharpness", {0.4}, {0.4}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZbCIFilterRef filter = c.make();
        // Taken before the copy is made, so that the comparison at the end of the loop can show a
        // change to the original.
        const QByteArray before = filter->Archive();
        const ZbCIFilterRef copy = ZbCoreImage::PreviewCopy(*filter, 0.25f);
        // An assertion that ends the test, since the lines below dereference the copy.
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, filter);
        EXPECT_EQ(copy->FullTypeName(), filter->FullTypeName());
        for (const Input& in : c.inputs) {
            SCOPED_TRACE(in.key);
            EXPECT_EQ(Held(*filter, in.key), in.full);
            EXPECT_EQ(Held(*copy, in.key), in.copy);
        }
        // The archive covers the recorded settings as a whole, so it also catches a change to an
        // input that the case does not list.
        EXPECT_EQ(filter->Archive(), before);
    }
}

// A relative centre follows the copy's own input.
TEST(CoreImagePreviewCopy, RelativeCentreFollowsTheScaledInput) {
    // The centre is a share of the input's size, so the factor 0.1 must not touch it. On an 80 ×
    // 60 picture it gives 0.25 · 80 = 20 and 0.5 · 60 = 30; had the shares been scaled as well,
    // the result would be about (2, 3).
    auto filter = std::make_shared<ZbCIKaleidoscope>();
    filter->inputCenter(0.25f, 0.5f, true);
    const ZbCIFilterRef copy = ZbCoreImage::PreviewCopy(*filter, 0.1f);
    ASSERT_NE(copy, nullptr);
    copy->SetInputPicture(test::NoisyPicture(80, 60, 1));
    // The order matters: the shares can become pixels only once the input is known, and the centre
    // is read after the output has been taken.
    copy->GetOutputCIImage();
    EXPECT_EQ(Held(*copy, "inputCenter"), std::vector<double>({20, 30}));
}

TEST(CoreImagePreviewCopy, ChainMembersScaleAndUnknownClassesGiveNothing) {
    auto chain = std::make_shared<ZbCustomCIHSVAdjust>();
    chain->InputHue(1.0);
    // The cast gives access to the members. It yields null both for a missing copy and for one
    // that is no chain, so one assertion covers both.
    const auto copy = std::dynamic_pointer_cast<ZbCICustom>(ZbCoreImage::PreviewCopy(*chain, 0.5f));
    ASSERT_NE(copy, nullptr);
    // A new HSV chain already holds two members, so a copy that added scaled members to them would
    // show up here with four.
    ASSERT_EQ(copy->Members().size(), 2u);
    // The hue angle is no length and stays at 1.0 although the factor is 0.5.
    EXPECT_EQ(Held(*copy->Members()[0], "inputAngle"), std::vector<double>{1.0});

    // The step does nothing because no tile is rendered; only the object's class matters. For a
    // class it cannot copy, PreviewCopy answers with null and does not raise.
    test::TaskTileFilter unregistered([](int, const std::weak_ptr<Task>&) {});
    EXPECT_EQ(ZbCoreImage::PreviewCopy(unregistered, 0.5f), nullptr);
}

} // namespace
} // namespace kavio
