// The motion, cell and tile filter classes (their bindings and tags are in
// FilterClassesTest's table): setters recorded as Doubles, relative and
// absolute centres as they reach Core Image, and archives that come back as
// the same class with the same pixels.
#include "FilterFixtures.h"
#include "StylizeFixtures.h"

#include "coreimage/filters/CellFilters.h"
#include "coreimage/filters/MotionFilters.h"
#include "coreimage/filters/TileFilters.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace kavio;
using namespace kavio::ZbCoreImage;

namespace {

CocoaLibMod::CIVector Reached(const ZbCIFilter& f, const char* key) {
    return f.GetCIFilter()->valueForKey(QString::fromLatin1(key)).AsVector();
}

} // namespace

TEST(StylizeFilterClassesTest, SettersRecordDoublesUnderTheirKeys) {
    ZbCIMotionBlur motion;
    motion.inputAngle(0.5f);
    motion.inputRadius(12.5f);
    ZbCIZoomBlur zoom;
    zoom.inputAmount(33);
    ZbCIPixellate pixellate;
    pixellate.inputScale(14);
    ZbCICrystallize crystallize;
    crystallize.inputRadius(25);
    ZbCIPointillize pointillize;
    pointillize.inputRadius(7.25f);
    ZbCIKaleidoscope kaleidoscope;
    kaleidoscope.inputAngle(-1.5f);
    ZbCITriangleTile tile;
    tile.inputAngle(0.25f);
    tile.inputWidth(60);
    struct Row {
        const ZbCIFilter& filter;
        const char* key;
        double value;
    } rows[] = {{motion, "inputAngle", 0.5},         {motion, "inputRadius", 12.5},     {zoom, "inputAmount", 33},
                {pixellate, "inputScale", 14},      {crystallize, "inputRadius", 25.0}, {pointillize, "inputRadius", 7.25},
                {kaleidoscope, "inputAngle", -1.5}, {tile, "inputAngle", 0.25},         {tile, "inputWidth", 60}};
    for (const Row& r : rows) {
        const QString key = QString::fromLatin1(r.key);
        const Variant recorded = r.filter.GetSettings()->Value(key);
        EXPECT_EQ(recorded.VarType(), Variant::TypeDouble) << r.key;
        EXPECT_EQ(recorded.DoubleValue(), r.value) << r.key;
        EXPECT_EQ(r.filter.GetCIFilter()->valueForKey(key).AsNumber().doubleValue(), r.value) << r.key;
    }
}

TEST(StylizeFilterClassesTest, RelativeCentresFollowTheInputAndAbsoluteOnesStay) {
    ZbCICrystallize crystallize;
    crystallize.inputCenter(0.5f, 0.5f);
    crystallize.SetInputPicture(test::FlatPicture(640, 480, Qt::red));
    crystallize.GetOutputCIImage();
    EXPECT_EQ(Reached(crystallize, "inputCenter"), CocoaLibMod::CIVector::vectorWithXY(320, 240));
    crystallize.SetInputPicture(test::FlatPicture(100, 30, Qt::red));
    crystallize.GetOutputCIImage();
    EXPECT_EQ(Reached(crystallize, "inputCenter"), CocoaLibMod::CIVector::vectorWithXY(50, 15));
    const auto recorded = crystallize.GetSettings()->Value(QStringLiteral("inputCenter")).ObjectAs<PointVector>();
    ASSERT_TRUE(recorded);
    EXPECT_TRUE(recorded->IsRelative);

    ZbCIPixellate pixellate;
    pixellate.inputCenter(10, 20, false);
    for (const QSize size : {QSize(640, 480), QSize(33, 44)}) {
        pixellate.SetInputPicture(test::FlatPicture(size.width(), size.height(), Qt::blue));
        pixellate.GetOutputCIImage();
        EXPECT_EQ(Reached(pixellate, "inputCenter"), CocoaLibMod::CIVector::vectorWithXY(10, 20));
    }

    // The other classes with a centre take both kinds.
    ZbCIZoomBlur zoom;
    zoom.inputCenter(0.25f, 0.75f, true);
    ZbCIKaleidoscope kaleidoscope;
    kaleidoscope.inputCenter(0.25f, 0.75f, true);
    ZbCITriangleTile tile;
    tile.inputCenter(7, 9, false);
    for (ZbCIFilter* f : std::initializer_list<ZbCIFilter*>{&zoom, &kaleidoscope, &tile}) {
        f->SetInputPicture(test::FlatPicture(200, 100, Qt::green));
        f->GetOutputCIImage();
    }
    EXPECT_EQ(Reached(zoom, "inputCenter"), CocoaLibMod::CIVector::vectorWithXY(50, 75));
    EXPECT_EQ(Reached(kaleidoscope, "inputCenter"), CocoaLibMod::CIVector::vectorWithXY(50, 75));
    EXPECT_EQ(Reached(tile, "inputCenter"), CocoaLibMod::CIVector::vectorWithXY(7, 9));
}

TEST(StylizeFilterClassesTest, RestoredFiltersRenderTheSamePixels) {
    const Picture picture = test::NoisyPicture(120, 90, 5);
    for (const auto& [label, f] : test::StylizeFilters()) {
        SCOPED_TRACE(label);
        const ZbCIFilterRef back = test::Rebuilt(*f);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Archive(), f->Archive());
        const QImage original = test::Render(f, picture);
        ASSERT_FALSE(original.isNull());
        EXPECT_EQ(test::Render(back, picture), original);
        EXPECT_NE(original, picture->Image());
    }
}
