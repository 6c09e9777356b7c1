// The blur, sharpen, glow, noise-reduction and edge filter classes: their
// Core Image filters, display names and tags, setters recorded as Doubles,
// archives that come back only into the same class, wild archived numbers
// limited before the render, and a blurred dot that stays centred when the
// applier lays the grown result over the picture.
#include "FilterFixtures.h"

#include "core/archive/ArchiveService.h"
#include "core/archive/DictionaryServices.h"
#include "coreimage/filters/EdgeFilters.h"
#include "coreimage/filters/GaussianFilters.h"
#include "coreimage/filters/ZbCIFilterApplier.h"
#include "messages/MC.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <chrono>
#include <cmath>

using namespace kavio;
using namespace kavio::ZbCoreImage;

namespace {

// What one filter class is expected to say of itself. The tag is the class's type name, which also
// marks its archive; coreImageName is the Core Image filter it wraps. The unnamed namespace keeps
// this struct apart from the one of the same name in FilterClassesTest.cpp, which is linked
// separately.
struct ClassCase {
    ZbCIFilterRef filter;
    QString tag;
    QString coreImageName;
    QString displayName;
};

// Makes new filters at each call with no parameter set; the count of archive entries checked below
// relies on that.
std::vector<ClassCase> Classes() {
    return {
        {std::make_shared<ZbCIGaussianBlur>(), "ZbCIGaussianBlur", "CIGaussianBlur", MC::Act_SoftFocus()},
        {std::make_shared<ZbCIUnsharpMask>(), "ZbCIUnsharpMask", "CIUnsharpMask", MC::Act_Sharp()},
        {std::make_shared<ZbCIBloom>(), "ZbCIBloom", "CIBloom", MC::Act_Bloom()},
        {std::make_shared<ZbCIGloom>(), "ZbCIGloom", "CIGloom", MC::Act_Gloom()},
        {std::make_shared<ZbCIEdges>(), "ZbCIEdges", "CIEdges", MC::Act_FindEdge()},
        {std::make_shared<ZbCIEdgeWork>(), "ZbCIEdgeWork", "CIEdgeWork", MC::Act_EdgeWork()},
        {std::make_shared<ZbCINoiseReduction>(), "ZbCINoiseReduction", "CINoiseReduction", MC::Act_NoiseReduction()},
    };
}

// Unpacks the archive into its dictionary, so that a test can look at single keys and value types
// instead of raw bytes.
DictionaryRef ArchiveOf(const ZbCIFilter& f) { return DictionaryServices::Dictionary_InitDictWithArchive(f.Archive()); }

} // namespace

TEST(BlurEdgeFilterClassesTest, EachClassBindsItsFilterAndTagsItsArchive) {
    for (const ClassCase& c : Classes()) {
        SCOPED_TRACE(c.tag.toStdString());
        EXPECT_EQ(c.filter->FullTypeName(), c.tag);
        EXPECT_EQ(c.filter->GetCIFilter()->name(), c.coreImageName);
        EXPECT_EQ(c.filter->DisplayName, c.displayName);
        const DictionaryRef d = ArchiveOf(*c.filter);
        // The three entries are the class tag, FilterName and DisplayName. Parameters appear only
        // once they are set, so a default value isn't stored.
        ASSERT_EQ(d->Count(), 3);
        // The tag has to be the first key, for example "class:ZbCIBloom".
        EXPECT_EQ(d->Key(0).StringValue(), QStringLiteral("class:") + c.tag);
        EXPECT_EQ(d->Value(QStringLiteral("FilterName")).StringValue(), c.coreImageName);
        EXPECT_EQ(d->Value(QStringLiteral("DisplayName")).StringValue(), c.displayName);
        const ZbCIFilterRef back = test::Rebuilt(*c.filter);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->FullTypeName(), c.tag);
        // Equal bytes after a round trip show that no entry was lost, added or moved.
        EXPECT_EQ(back->Archive(), c.filter->Archive());
    }
}

// Bloom and gloom share the keys inputRadius and inputIntensity, so nothing but the class tag can
// tell their archives apart.
TEST(BlurEdgeFilterClassesTest, AGloomRefusesABloomsArchive) {
    ZbCIBloom bloom;
    bloom.inputRadius(25);
    bloom.inputIntensity(0.9f);
    ZbCIGloom gloom;
    const QByteArray before = gloom.Archive();
    gloom.InitWithArchive(bloom.Archive());
    EXPECT_EQ(gloom.Archive(), before);
    // Still the default radius: the refusal leaves the Core Image filter alone too, not just the
    // recorded entries.
    EXPECT_EQ(gloom.GetCIFilter()->valueForKey(QStringLiteral("inputRadius")).AsNumber().doubleValue(), 10.0);

    // The counter-check: the same archive loads into a bloom, so it was refused for its class and
    // not for its content.
    ZbCIBloom again;
    again.InitWithArchive(bloom.Archive());
    EXPECT_EQ(again.Archive(), bloom.Archive());
    EXPECT_EQ(again.GetCIFilter()->valueForKey(QStringLiteral("inputIntensity")).AsNumber().doubleValue(), double(0.9f));
}

TEST(BlurEdgeFilterClassesTest, SettersRecordDoublesUnderTheirKeys) {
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
    // The rows hold references, so the filters above must outlive the table. Values with no exact
    // float form are written as double(0.7f), about 0.69999999, because the setter takes a float
    // that is then widened; 7.5 or 0.25 need no such care.
    const struct {
        const ZbCIFilter& filter;
        const char* key;
        double value;
    } recorded[] = {{blur, "inputRadius", 7.5},         {unsharp, "inputRadius", 3},    {unsharp, "inputIntensity", double(0.7f)},
                    {bloom, "inputRadius", 12},         {bloom, "inputIntensity", 0.25}, {gloom, "inputRadius", 4},
                    {gloom, "inputIntensity", 1},       {edges, "inputIntensity", 2.5}, {work, "inputRadius", 6},
                    {noise, "inputNoiseLevel", double(0.05f)}, {noise, "inputSharpness", 1.5}};
    for (const auto& r : recorded) {
        const QString key = QString::fromLatin1(r.key);
        const Variant v = ArchiveOf(r.filter)->Value(key);
        EXPECT_EQ(v.VarType(), Variant::TypeDouble) << r.key;
        EXPECT_EQ(v.DoubleValue(), r.value) << r.key;
        // The number must reach both places: the archive, from which it is restored, and the live
        // Core Image filter, which renders with it.
        EXPECT_EQ(r.filter.GetCIFilter()->valueForKey(key).AsNumber().doubleValue(), r.value) << r.key;
    }
}

TEST(BlurEdgeFilterClassesTest, WildNumbersFromAnArchiveAreLimitedAndTheRenderEndsAtOnce) {
    const Picture picture = test::NoisyPicture(64, 48, 9);
    struct Wild {
        std::function<ZbCIFilterRef()> make;
        // A factory instead of a filter, since each case needs three separate objects: the stored,
        // the restored and the expected one.
        const char* key;
        double limit;
    };
    const Wild cases[] = {
        {[] { return std::make_shared<ZbCIGaussianBlur>(); }, "inputRadius", 100},
        {[] { return std::make_shared<ZbCIUnsharpMask>(); }, "inputRadius", 100},
        {[] { return std::make_shared<ZbCIUnsharpMask>(); }, "inputIntensity", 10},
        {[] { return std::make_shared<ZbCIBloom>(); }, "inputRadius", 100},
        {[] { return std::make_shared<ZbCIGloom>(); }, "inputRadius", 100},
        {[] { return std::make_shared<ZbCIEdges>(); }, "inputIntensity", 100},
        {[] { return std::make_shared<ZbCIEdgeWork>(); }, "inputRadius", 50},
        {[] { return std::make_shared<ZbCINoiseReduction>(); }, "inputNoiseLevel", 1},
        {[] { return std::make_shared<ZbCINoiseReduction>(); }, "inputSharpness", 10},
    };
    for (const Wild& w : cases) {
        const QString key = QString::fromLatin1(w.key);
        const ZbCIFilterRef stored = w.make();
        // Goes in by key and not through the typed setter, as a number read from an archive would.
        stored->SetValueForKey(1e9, key);
        const ZbCIFilterRef restored = w.make();
        restored->InitWithArchive(stored->Archive());
        // Loading keeps 1e9 as it is, so the limit must be applied on the way to the render. A
        // change that limited the number while loading would fail here.
        EXPECT_EQ(restored->GetCIFilter()->valueForKey(key).AsNumber().doubleValue(), 1e9) << w.key;
        const ZbCIFilterRef expected = w.make();
        expected->SetValueForKey(w.limit, key);
        const auto start = std::chrono::steady_clock::now();
        const QImage got = test::Render(restored, picture);
        // A render of the limited radius on this small picture takes well
        // under a second even unoptimised; a radius of 1e9 taken as it is
        // would not end.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << w.key;
        // The same pixels as at the limit itself: a blur radius of 1e9 renders like 100, an
        // edge-work radius like 50.
        EXPECT_EQ(got, test::Render(expected, picture)) << w.key;
    }
}

TEST(BlurEdgeFilterClassesTest, ABlurredDotStaysCentredThroughTheApplier) {
    // A white dot of 5 × 5 at the centre of a black 400 × 300 picture: the
    // blur's grown result is drawn at its own extent, so the light stays
    // centred on the dot and the picture keeps its size. (The faded edges
    // of the result lie over the new picture's white, so only the middle
    // is weighed.)
    const Picture picture = test::FlatPicture(400, 300, Qt::black);
    // The dot covers x 198 to 202 and y 148 to 152, so its middle pixel is (200, 150).
    for (int y = 148; y < 153; ++y)
        for (int x = 198; x < 203; ++x) picture->Image().setPixel(x, y, qRgb(255, 255, 255));
    auto blur = std::make_shared<ZbCIGaussianBlur>();
    blur->inputRadius(6);
    ZbCIFilterApplier applier(picture, blur);
    const Picture out = applier.ExecuteFilter(Picture(), true);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->Image().size(), QSize(400, 300));
    // Sums for the centre of gravity of the light, taken over the 100 × 100 pixels around the dot.
    double sum = 0, sx = 0, sy = 0;
    int brightest = 0;
    QPoint at;
    for (int y = 100; y < 200; ++y)
        for (int x = 150; x < 250; ++x) {
            const int v = qRed(out->Image().pixel(x, y));
            sum += v;
            // Half a pixel is added to weigh at pixel centres: the columns 198 to 202 then average
            // 200.5, the value expected below.
            sx += v * (x + 0.5);
            sy += v * (y + 0.5);
            // Strictly greater, so of equally bright pixels the first in reading order is kept; a
            // flat or shifted peak would therefore not give (200, 150).
            if (v > brightest) {
                brightest = v;
                at = QPoint(x, y);
            }
        }
    // Also guards the two divisions that follow.
    ASSERT_GT(sum, 0);
    EXPECT_NEAR(sx / sum, 200.5, 0.05);
    EXPECT_NEAR(sy / sum, 150.5, 0.05);
    EXPECT_EQ(at, QPoint(200, 150));
    // The corner of the weighed square is still black, so the light has faded out before its
    // border and the centre isn't pulled by a cut edge.
    EXPECT_EQ(out->Image().pixel(150, 100), qRgb(0, 0, 0));
    // Mirror images of each other about the dot's centre.
    for (const QPoint d : {QPoint(3, 0), QPoint(0, 4), QPoint(5, 2)})
        EXPECT_EQ(out->Image().pixel(QPoint(200, 150) + d), out->Image().pixel(QPoint(200, 150) - d)) << d.x() << "," << d.y();
}
