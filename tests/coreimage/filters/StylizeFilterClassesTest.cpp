// The motion, cell and tile filter classes (their bindings, tags and
// recorded setters are in FilterClassesTest's tables): relative and absolute
// centres as they reach Core Image, and archives that come back as the same
// class with the same pixels.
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

// Reads the centre in pixels as the bound Core Image filter holds it, which for a relative centre
// differs from the recorded setting.
CocoaLibMod::CIVector Reached(const ZbCIFilter& f, const char* key) {
    return f.GetCIFilter()->valueForKey(QString::fromLatin1(key)).AsVector();
}

} // namespace

TEST(StylizeFilterClassesTest, RelativeCentresFollowTheInputAndAbsoluteOnesStay) {
    ZbCICrystallize crystallize;
    // Without a third argument the centre is relative, as the IsRelative check below confirms.
    // Half of 640 × 480 is (320, 240).
    crystallize.inputCenter(0.5f, 0.5f);
    crystallize.SetInputPicture(test::SolidPicture(640, 480, Qt::red));
    crystallize.GetOutputCIImage();
    EXPECT_EQ(Reached(crystallize, "inputCenter"), CocoaLibMod::CIVector::vectorWithXY(320, 240));
    // The same filter gets a second size. If the first output had replaced the shares with pixels,
    // the centre would stay at (320, 240) and not move to (50, 15).
    crystallize.SetInputPicture(test::SolidPicture(100, 30, Qt::red));
    crystallize.GetOutputCIImage();
    EXPECT_EQ(Reached(crystallize, "inputCenter"), CocoaLibMod::CIVector::vectorWithXY(50, 15));
    // After two outputs the settings must still hold the relative point, since a pixel position
    // recorded here would tie later inputs to the size of an earlier one.
    const auto recorded = crystallize.GetSettings()->Value(QStringLiteral("inputCenter")).ObjectAs<PointVector>();
    ASSERT_TRUE(recorded);
    EXPECT_TRUE(recorded->IsRelative);

    ZbCIPixellate pixellate;
    pixellate.inputCenter(10, 20, false);
    for (const QSize size : {QSize(640, 480), QSize(33, 44)}) {
        pixellate.SetInputPicture(test::SolidPicture(size.width(), size.height(), Qt::blue));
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
    // The element type is spelled out because the three addresses have different types, from which
    // no common list type can be deduced.
    for (ZbCIFilter* f : std::initializer_list<ZbCIFilter*>{&zoom, &kaleidoscope, &tile}) {
        f->SetInputPicture(test::SolidPicture(200, 100, Qt::green));
        f->GetOutputCIImage();
    }
    // 0.25 · 200 = 50 and 0.75 · 100 = 75. The sides differ, so exchanged axes would give (25,
    // 150) and be noticed.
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
        // Two null images compare equal, so without this check a filter that renders nothing would
        // pass the comparison below.
        ASSERT_FALSE(original.isNull());
        EXPECT_EQ(test::Render(back, picture), original);
        // Rules out a filter that hands its input through, for which the original and the restored
        // filter would agree whatever their settings.
        EXPECT_NE(original, picture->Image());
    }
}
