// The filter classes: their Core Image filters, display names and tags,
// setters recorded as Doubles, the unrecorded transform, and archives that
// come back through the archive service as the same class; numbers from a
// stored archive are limited before the render.
#include "FilterFixtures.h"

#include "core/archive/ArchiveService.h"
#include "core/archive/DictionaryServices.h"
#include "coreimage/filters/CellFilters.h"
#include "coreimage/filters/ColorFilters.h"
#include "coreimage/filters/EdgeFilters.h"
#include "coreimage/filters/GaussianFilters.h"
#include "coreimage/filters/GeometryFilters.h"
#include "coreimage/filters/MotionFilters.h"
#include "coreimage/filters/TileFilters.h"
#include "coreimage/filters/ZbCICustom.h"
#include "coreimage/filters/ZbCustomCIHSVAdjust.h"
#include "messages/MC.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace kavio;
using namespace kavio::ZbCoreImage;

namespace {

// The names one filter class must report: its type name as the tag, the Core Image filter it wraps
// and the text shown to the user. The filter is held by its base type, so one loop can check all
// the classes through the common interface.
struct ClassCase {
    ZbCIFilterRef filter;
    QString tag;
    QString coreImageName;
    QString displayName;
};

// A new filter class belongs in this list: the test that walks it checks the names, the
// registration with the archive service and the round trip together. The filters are made anew at
// each call and have no parameter set, which the entry count below depends on.
std::vector<ClassCase> Classes() {
    return {
        {std::make_shared<ZbCIHueAdjust>(), "ZbCIHueAdjust", "CIHueAdjust", MC::Act_HueAdjust()},
        {std::make_shared<ZbCIColorControls>(), "ZbCIColorControls", "CIColorControls", MC::Act_AdjustColor()},
        {std::make_shared<ZbCIExposureAdjust>(), "ZbCIExposureAdjust", "CIExposureAdjust", MC::Act_ExposureAdjust()},
        {std::make_shared<ZbCIGammaAdjust>(), "ZbCIGammaAdjust", "CIGammaAdjust", MC::Act_GammaAdjust()},
        {std::make_shared<ZbCISepiaTone>(), "ZbCISepiaTone", "CISepiaTone", MC::Act_SepiaTone()},
        {std::make_shared<ZbCIColorPosterize>(), "ZbCIColorPosterize", "CIColorPosterize", MC::Act_Posterize()},
        {std::make_shared<ZbCIAffineTransform>(), "ZbCIAffineTransform", "CIAffineTransform", MC::Act_AffineTransform()},
        {std::make_shared<ZbCIGaussianBlur>(), "ZbCIGaussianBlur", "CIGaussianBlur", MC::Act_SoftFocus()},
        {std::make_shared<ZbCIUnsharpMask>(), "ZbCIUnsharpMask", "CIUnsharpMask", MC::Act_Sharp()},
        {std::make_shared<ZbCIBloom>(), "ZbCIBloom", "CIBloom", MC::Act_Bloom()},
        {std::make_shared<ZbCIGloom>(), "ZbCIGloom", "CIGloom", MC::Act_Gloom()},
        {std::make_shared<ZbCIEdges>(), "ZbCIEdges", "CIEdges", MC::Act_FindEdge()},
        {std::make_shared<ZbCIEdgeWork>(), "ZbCIEdgeWork", "CIEdgeWork", MC::Act_EdgeWork()},
        {std::make_shared<ZbCINoiseReduction>(), "ZbCINoiseReduction", "CINoiseReduction", MC::Act_NoiseReduction()},
        {std::make_shared<ZbCIMotionBlur>(), "ZbCIMotionBlur", "CIMotionBlur", MC::Act_MotionBlur()},
        {std::make_shared<ZbCIZoomBlur>(), "ZbCIZoomBlur", "CIZoomBlur", MC::Act_ZoomBlur()},
        {std::make_shared<ZbCIPixellate>(), "ZbCIPixellate", "CIPixellate", MC::Act_Pixellate()},
        {std::make_shared<ZbCICrystallize>(), "ZbCICrystallize", "CICrystallize", MC::Act_Crystallize()},
        {std::make_shared<ZbCIPointillize>(), "ZbCIPointillize", "CIPointillize", MC::Act_Pointillize()},
        {std::make_shared<ZbCIKaleidoscope>(), "ZbCIKaleidoscope", "CIKaleidoscope", MC::Act_Kaleidoscope()},
        {std::make_shared<ZbCITriangleTile>(), "ZbCITriangleTile", "CITriangleTile", MC::Act_TriangleTile()},
    };
}

// Goes through the same archive bytes that would be stored, so a value seen here has survived
// writing and reading.
DictionaryRef ArchiveOf(const ZbCIFilter& f) { return DictionaryServices::Dictionary_InitDictWithArchive(f.Archive()); }

} // namespace

TEST(FilterClassesTest, EachClassBindsItsFilterAndTagsItsArchive) {
    for (const ClassCase& c : Classes()) {
        SCOPED_TRACE(c.tag.toStdString());
        EXPECT_EQ(c.filter->FullTypeName(), c.tag);
        // The name the class reports and the name of the Core Image filter it really made are
        // checked apart, as either could be wrong alone.
        EXPECT_EQ(c.filter->GetFilterName(), c.coreImageName);
        EXPECT_EQ(c.filter->GetCIFilter()->name(), c.coreImageName);
        EXPECT_EQ(c.filter->DisplayName, c.displayName);
        const DictionaryRef d = ArchiveOf(*c.filter);
        // Just the class tag, FilterName and DisplayName, as no setter was called. The check is an
        // ASSERT because the next line reads the first key.
        ASSERT_EQ(d->Count(), 3);
        EXPECT_EQ(d->Key(0).StringValue(), QStringLiteral("class:") + c.tag);
        EXPECT_EQ(d->Value(QStringLiteral("FilterName")).StringValue(), c.coreImageName);
        EXPECT_EQ(d->Value(QStringLiteral("DisplayName")).StringValue(), c.displayName);
        // An archive can come back as its own class only if the tag is known to the service.
        EXPECT_TRUE(ArchiveService::IsRegistered(c.tag));
        const ZbCIFilterRef back = test::Rebuilt(*c.filter);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->FullTypeName(), c.tag);
        // The rebuilt filter must write the very same bytes, so a picture edit stored twice does
        // not change in between.
        EXPECT_EQ(back->Archive(), c.filter->Archive());
    }
    // These types aren't in the list above, but archives can name them, so their registration is
    // checked here by tag.
    for (const char* other : {"ZbCoreImage.ZbCIFilter", "ZbCoreImage.PointVector", "ZbCICustom", "ZbCustomCIHSVAdjust"})
        EXPECT_TRUE(ArchiveService::IsRegistered(QString::fromLatin1(other))) << other;
}

TEST(FilterClassesTest, SettersRecordDoublesUnderTheirKeys) {
    ZbCIColorControls controls;
    controls.inputSaturation(1.5f);
    controls.inputBrightness(0.1f);
    controls.inputContrast(2.0f);
    ZbCIHueAdjust hue;
    // The hue setter must not narrow its argument to float on the way; the table below expects
    // this same number.
    hue.inputAngle(0.017453288659453392); // a double passed as it is
    ZbCIExposureAdjust exposure;
    exposure.inputEV(-1.25f);
    ZbCIGammaAdjust gamma;
    gamma.inputPower(0.1f);
    ZbCISepiaTone sepia;
    sepia.inputIntensity(0.5f);
    ZbCIColorPosterize posterize;
    posterize.inputLevels(6);
    ZbCIGaussianBlur blur;
    blur.inputRadius(7.5f);
    ZbCIUnsharpMask unsharp;
    unsharp.inputRadius(3);
    unsharp.inputIntensity(0.7f);
    ZbCIBloom bloom;
    bloom.inputRadius(12);
    bloom.inputIntensity(0.25f);
    ZbCIGloom gloom;
    gloom.inputRadius(4);
    gloom.inputIntensity(1);
    ZbCIEdges edges;
    edges.inputIntensity(2.5f);
    ZbCIEdgeWork work;
    work.inputRadius(6);
    ZbCINoiseReduction noise;
    noise.inputNoiseLevel(0.05f);
    noise.inputSharpness(1.5f);
    ZbCIMotionBlur motion;
    motion.inputAngle(0.5f);
    motion.inputRadius(12.5f);
    ZbCIZoomBlur zoom;
    zoom.inputAmount(33);
    ZbCIPixellate pixellate;
    pixellate.inputScale(14);
    ZbCICrystallize crystallize;
    crystallize.inputRadius(25); // an Integer, recorded as 25.0
    ZbCIPointillize pointillize;
    pointillize.inputRadius(7.25f);
    ZbCIKaleidoscope kaleidoscope;
    kaleidoscope.inputAngle(-1.5f);
    ZbCITriangleTile tile;
    tile.inputAngle(0.25f);
    tile.inputWidth(60);
    // Holds the filter by reference, so the filters above must live as long as the table.
    struct Recorded {
        const ZbCIFilter& filter;
        const char* key;
        double value;
    };
    // Where the setter takes a float, the expected number is that float widened: double(0.1f) is
    // about 0.1000000015 and differs from 0.1. Numbers such as 1.5, 0.25 or 60 are exact in both
    // types and can be written plainly.
    const Recorded recorded[] = {
        {controls, "inputSaturation", 1.5},    {controls, "inputBrightness", double(0.1f)},
        {controls, "inputContrast", 2.0},      {hue, "inputAngle", 0.017453288659453392},
        {exposure, "inputEV", -1.25},          {gamma, "inputPower", double(0.1f)},
        {sepia, "inputIntensity", 0.5},        {posterize, "inputLevels", 6.0},
        {blur, "inputRadius", 7.5},            {unsharp, "inputRadius", 3},
        {unsharp, "inputIntensity", double(0.7f)}, {bloom, "inputRadius", 12},
        {bloom, "inputIntensity", 0.25},       {gloom, "inputRadius", 4},
        {gloom, "inputIntensity", 1},          {edges, "inputIntensity", 2.5},
        {work, "inputRadius", 6},              {noise, "inputNoiseLevel", double(0.05f)},
        {noise, "inputSharpness", 1.5},        {motion, "inputAngle", 0.5},
        {motion, "inputRadius", 12.5},         {zoom, "inputAmount", 33},
        {pixellate, "inputScale", 14},         {crystallize, "inputRadius", 25.0},
        {pointillize, "inputRadius", 7.25},    {kaleidoscope, "inputAngle", -1.5},
        {tile, "inputAngle", 0.25},            {tile, "inputWidth", 60},
    };
    for (const Recorded& r : recorded) {
        const QString key = QString::fromLatin1(r.key);
        const Variant v = ArchiveOf(r.filter)->Value(key);
        // The type is checked before the number, since whole numbers passed as integers must be
        // stored as Double too: the 25 given to crystallize is 25.0 in the archive.
        EXPECT_EQ(v.VarType(), Variant::TypeDouble) << r.key;
        EXPECT_EQ(v.DoubleValue(), r.value) << r.key;
        // The live filter is asked as well, so a setter that only recorded its number, or only
        // passed it on, would fail.
        EXPECT_EQ(r.filter.GetCIFilter()->valueForKey(key).AsNumber().doubleValue(), r.value) << r.key;
    }
}

TEST(FilterClassesTest, AffineTransformIsNotArchived) {
    ZbCIAffineTransform affine;
    CocoaLibMod::NSAffinTransform t = CocoaLibMod::NSAffinTransform::transform();
    // Any transform other than the identity will do; the scale makes the loss visible after the
    // round trip.
    t.scaleBy(0.25f);
    affine.inputTransform(t);
    // The transform does reach the Core Image filter, so it takes part in a render although it is
    // not stored.
    EXPECT_EQ(affine.GetCIFilter()->valueForKey(QStringLiteral("inputTransform")).AsTransform(), t);
    // Still the three entries of an untouched filter: there is no key for the transform.
    EXPECT_EQ(ArchiveOf(affine)->Count(), 3);
    const ZbCIFilterRef back = test::Rebuilt(affine);
    ASSERT_TRUE(back);
    // A rebuilt filter starts from the identity, so code that restores one has to set the
    // transform again.
    EXPECT_EQ(back->GetCIFilter()->valueForKey(QStringLiteral("inputTransform")).AsTransform(),
              CocoaLibMod::NSAffinTransform::transform());
}

TEST(FilterClassesTest, WildNumbersFromAnArchiveAreLimitedAndTheRenderEndsAtOnce) {
    const Picture picture = test::NoisyPicture(64, 48, 5);
    struct Wild {
        // Called three times for each wild number, so that the stored, the restored and the
        // expected filter share no state.
        std::function<ZbCIFilterRef()> make;
        const char* key;
        double limit; // what 1e9 is limited to
        // What NaN is replaced with.
        double fallback;
    };
    // The limits belong to the filter and its key, not to the key alone: inputRadius ends at 100
    // for the blur, at 50 for edge work and at 1000 for crystallize, and inputIntensity at 1 for
    // bloom but at 10 for the unsharp mask. The hue angle is cut at a full turn, 2π, and not
    // wrapped round.
    const Wild cases[] = {
        {[] { return std::make_shared<ZbCIHueAdjust>(); }, "inputAngle", 2 * M_PI, 0},
        {[] { return std::make_shared<ZbCIColorControls>(); }, "inputSaturation", 10, 1},
        {[] { return std::make_shared<ZbCIColorControls>(); }, "inputContrast", 10, 1},
        {[] { return std::make_shared<ZbCIExposureAdjust>(); }, "inputEV", 10, 0.5},
        {[] { return std::make_shared<ZbCIGammaAdjust>(); }, "inputPower", 10, 0.75},
        {[] { return std::make_shared<ZbCISepiaTone>(); }, "inputIntensity", 1, 1},
        {[] { return std::make_shared<ZbCIColorPosterize>(); }, "inputLevels", 300, 6},
        {[] { return std::make_shared<ZbCIGaussianBlur>(); }, "inputRadius", 100, 10},
        {[] { return std::make_shared<ZbCIUnsharpMask>(); }, "inputRadius", 100, 2.5},
        {[] { return std::make_shared<ZbCIUnsharpMask>(); }, "inputIntensity", 10, 0.5},
        {[] { return std::make_shared<ZbCIBloom>(); }, "inputRadius", 100, 10},
        {[] { return std::make_shared<ZbCIBloom>(); }, "inputIntensity", 1, 0.5},
        {[] { return std::make_shared<ZbCIGloom>(); }, "inputRadius", 100, 10},
        {[] { return std::make_shared<ZbCIEdges>(); }, "inputIntensity", 100, 1},
        {[] { return std::make_shared<ZbCIEdgeWork>(); }, "inputRadius", 50, 3},
        {[] { return std::make_shared<ZbCINoiseReduction>(); }, "inputNoiseLevel", 1, 0.02},
        {[] { return std::make_shared<ZbCINoiseReduction>(); }, "inputSharpness", 10, 0.4},
        {[] { return std::make_shared<ZbCIMotionBlur>(); }, "inputRadius", 200, 20},
        {[] { return std::make_shared<ZbCIZoomBlur>(); }, "inputAmount", 100, 20},
        {[] { return std::make_shared<ZbCIPixellate>(); }, "inputScale", 10000, 8},
        {[] { return std::make_shared<ZbCICrystallize>(); }, "inputRadius", 1000, 20},
        {[] { return std::make_shared<ZbCIPointillize>(); }, "inputRadius", 1000, 20},
        {[] { return std::make_shared<ZbCIKaleidoscope>(); }, "inputAngle", 1000, 0},
        {[] { return std::make_shared<ZbCITriangleTile>(); }, "inputWidth", 10000, 100},
    };
    for (const Wild& w : cases) {
        const QString key = QString::fromLatin1(w.key);
        // NaN is tried apart from 1e9 because each comparison with it is false, so a plain minimum
        // and maximum can't be relied on to catch it. It has to be replaced: a blur radius of NaN
        // renders like 10, where 1e9 renders like 100.
        for (const double wild : {1e9, std::nan("")}) {
            const ZbCIFilterRef stored = w.make();
            stored->SetValueForKey(wild, key);
            const ZbCIFilterRef restored = w.make();
            // The wild number arrives by the archive, as it would from a stored edit, and not
            // through a setter.
            restored->InitWithArchive(stored->Archive());
            const ZbCIFilterRef expected = w.make();
            // The expected filter is given the tame number directly: for inputPower, 0.75 in the
            // NaN round and 10 in the other.
            expected->SetValueForKey(std::isnan(wild) ? w.fallback : w.limit, key);
            // Pixels are compared and not parameters, so it doesn't matter to this test where on
            // the way the number is limited. A number that wasn't limited at all could keep this
            // render from ending.
            EXPECT_EQ(test::Render(restored, picture), test::Render(expected, picture)) << w.key << " " << wild;
        }
    }
}

// Both classes know inputRadius and inputIntensity, so without the check of the class tag the
// bloom's numbers would fit the gloom without complaint.
TEST(FilterClassesTest, AGloomRefusesABloomsArchive) {
    ZbCIBloom bloom;
    bloom.inputRadius(25);
    bloom.inputIntensity(0.9f);
    ZbCIGloom gloom;
    // Taken before the attempt, to show that a refused archive changes nothing.
    const QByteArray before = gloom.Archive();
    gloom.InitWithArchive(bloom.Archive());
    EXPECT_EQ(gloom.Archive(), before);
    // 10 is the gloom's default radius; 25 here would mean that the bloom's number had slipped
    // through.
    EXPECT_EQ(gloom.GetCIFilter()->valueForKey(QStringLiteral("inputRadius")).AsNumber().doubleValue(), 10.0);

    ZbCIBloom again;
    // The same bytes given to their own class are accepted, so the refusal above is due to the
    // class alone.
    again.InitWithArchive(bloom.Archive());
    EXPECT_EQ(again.Archive(), bloom.Archive());
    // The intensity was passed as a float, so what comes back is 0.9f widened, about 0.89999998,
    // and not 0.9.
    EXPECT_EQ(again.GetCIFilter()->valueForKey(QStringLiteral("inputIntensity")).AsNumber().doubleValue(), double(0.9f));
}
