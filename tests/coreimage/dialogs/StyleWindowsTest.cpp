// The sepia, posterize, edge, glow, cell and tile windows: their values, the
// centres they set (or leave alone), the table that picks a window for each
// filter class, and their previews from the scaled copy of the picture.
#include "DialogFixtures.h"

#include "../filters/edit/EditFixtures.h"
#include "coreimage/dialogs/RegisterCoreImageDialogs.h"
#include "coreimage/dialogs/WinCIPixellate.h"
#include "coreimage/filters/CellFilters.h"
#include "coreimage/filters/ColorFilters.h"
#include "coreimage/filters/EdgeFilters.h"
#include "coreimage/filters/GaussianFilters.h"
#include "coreimage/filters/GeometryFilters.h"
#include "coreimage/filters/MotionFilters.h"
#include "coreimage/filters/PointVector.h"
#include "coreimage/filters/TPicEditCoreImageFilter.h"
#include "coreimage/filters/TileFilters.h"
#include "coreimage/filters/ZbCICustom.h"
#include "coreimage/filters/ZbCustomCIHSVAdjust.h"
#include "folderview/commands/ofi/ViewerOFIOperations.h"
#include "messages/MC.h"
#include "picture/edit/MPicMng.h"
#include "platform/imaging/AreaReduce.h"
#include "support/SyslogCapture.h"

#include <gtest/gtest.h>
#include <functional>

namespace kavio {
namespace {

using ZbCoreImage::ZbCIFilterRef;

TEST(StyleSettingWindows, SliderPositionsShowAndGiveTheirExactValues) {
    const test::ValueCase cases[] = {
        {"WinCISepiaTone", "SlInt", 0, "0.00", "inputIntensity", 0},
        {"WinCISepiaTone", "SlInt", 1, "0.01", "inputIntensity", double(0.01f)},
        {"WinCIColorPosterize", "SlLevel", 0, "0.00", "inputLevels", 0},
        {"WinCIColorPosterize", "SlLevel", 650, "6.50", "inputLevels", 6.5},
        {"WinCIColorPosterize", "SlLevel", 3000, "30.00", "inputLevels", 30},
        {"WinCIEdgeWork", "SlRad", 1, "0.0", "inputRadius", double(0.01f)},
        {"WinCIEdgeWork", "SlRad", 341, "3.4", "inputRadius", double(3.41f)},
        {"WinCIEdgeWork", "SlRad", 10000, "100.0", "inputRadius", 100},
        {"WinCIEdges", "SlInt", 0, "0.00", "inputIntensity", 0},
        {"WinCIBloom", "SlRad", 1, "0.0", "inputRadius", double(0.01f)},
        {"WinCIGloom", "SlInt", 0, "0.00", "inputIntensity", 0},
        {"WinCICrystallize", "SlRadius", 1, "1.0", "inputRadius", 1},
        {"WinCICrystallize", "SlRadius", 100, "100.0", "inputRadius", 100},
        {"WinCIPixellate", "SlSize", 100, "1.0", "inputScale", 1},
        {"WinCIPixellate", "SlSize", 801, "8.0", "inputScale", double(8.01f)},
        {"WinCIPixellate", "SlSize", 10000, "100.0", "inputScale", 100},
        {"WinCIPointillize", "SlRad", 801, "8.0", "inputRadius", double(8.01f)},
        {"WinCIPointillize", "SlRad", 100, "1.0", "inputRadius", 1},
        {"WinCIKaleidoscope", "SlAngle", 180, "180.0", "inputAngle", 3.141592025756836},
        {"WinCIKaleidoscope", "SlAngle", 360, "360.0", "inputAngle", 6.283184051513672},
        {"WinCITriangleTile", "SlAngle", 180, "180.0", "inputAngle", 3.141592025756836},
        {"WinCITriangleTile", "SlWidth", 0, "0.0", "inputWidth", 0},
        {"WinCITriangleTile", "SlWidth", 1, "0.0", "inputWidth", double(0.01f)},
        {"WinCITriangleTile", "SlWidth", 20000, "200.0", "inputWidth", 200},
    };
    for (const test::ValueCase& c : cases) test::CheckValueCase(c);
}

ZbCoreImage::PointVectorRef CentreOf(const ZbCIFilterRef& filter) {
    return filter->GetSettings()
        ->Lookup(QStringLiteral("inputCenter"), Variant())
        .ObjectAs<ZbCoreImage::PointVector>();
}

// The pixellation and the tiles set the centre as a relative point at every
// update, wherever the sliders stand; the cell filters keep theirs.
TEST(StyleSettingWindows, CentresAreRelativeAndSetEveryTime) {
    struct Case {
        const char* window;
        std::vector<std::pair<const char*, int>> moves;
        float x, y;
    };
    const Case cases[] = {
        {"WinCIPixellate", {}, 0.5f, 0.5f},
        {"WinCIPixellate", {{"SlSize", 4000}}, 0.5f, 0.5f},
        {"WinCIKaleidoscope", {{"SlX", 25}, {"SlY", 100}, {"SlAngle", 90}}, 0.25f, 1.0f},
        {"WinCITriangleTile", {{"SlX", 0}, {"SlY", 33}, {"SlWidth", 5}}, 0.0f, 0.33f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const test::WindowRow* row = test::WindowNamed(c.window);
        ASSERT_NE(row, nullptr);
        const auto dialog = row->make();
        for (const auto& [slider, v] : c.moves) dialog->Slider(slider)->setValue(v);
        const ZbCIFilterRef filter = row->filter();
        for (int update = 0; update < 2; ++update) {
            test::RaiseUpdate(*dialog, filter);
            const auto centre = CentreOf(filter);
            ASSERT_NE(centre, nullptr);
            EXPECT_TRUE(centre->IsRelative);
            EXPECT_EQ(centre->x, c.x);
            EXPECT_EQ(centre->y, c.y);
        }
    }
    for (const char* window : {"WinCICrystallize", "WinCIPointillize"}) {
        SCOPED_TRACE(window);
        const test::WindowRow* row = test::WindowNamed(window);
        const auto dialog = row->make();
        const ZbCIFilterRef filter = row->filter();
        test::RaiseUpdate(*dialog, filter);
        EXPECT_EQ(CentreOf(filter), nullptr);
    }
}

TEST(StyleSettingWindows, CrystallizeHasItsOwnButtonsAndCheckBoxBeforeTheValue) {
    const auto dialog = test::WindowNamed("WinCICrystallize")->make();
    EXPECT_TRUE(dialog->property("Composite").toBool());
    EXPECT_EQ(dialog->PushButton1(), nullptr);
    ASSERT_NE(dialog->Button("PushButton3"), nullptr);
    EXPECT_TRUE(dialog->Button("PushButton3")->isDefault());
    EXPECT_EQ(dialog->Button("PushButton4")->text(), MC::Cancel(QString()));
    QStringList created;
    for (QObject* child : dialog->children())
        if (child->isWidgetType()) created << child->objectName();
    EXPECT_EQ(created, QStringList({"Label1", "SlRadius", "CBPreview", "LbRadius", "PushButton3", "PushButton4"}));
    for (const char* name : {"WinCISepiaTone", "WinCIBloom", "WinCITriangleTile"})
        EXPECT_FALSE(test::WindowNamed(name)->make()->property("Composite").toBool()) << name;
}

// Every served filter class gets its own window; the others, nothing, and
// quietly.
TEST(StyleSettingWindows, EveryServedFilterClassGetsItsWindow) {
    RegisterCoreImageDialogs();
    const test::SyslogCapture log;
    ASSERT_EQ(test::Windows().size(), 21u);
    for (const test::WindowRow& row : test::Windows()) {
        SCOPED_TRACE(row.name);
        const auto dialog = ZbCoreImageSettingDialog::NewDialogForFilter(row.filter());
        ASSERT_NE(dialog, nullptr);
        EXPECT_STREQ(dialog->metaObject()->className(), (QByteArray("kavio::") + row.name).constData());
    }
    EXPECT_EQ(ZbCoreImageSettingDialog::NewDialogForFilter(std::make_shared<ZbCIAffineTransform>()), nullptr);
    EXPECT_EQ(ZbCoreImageSettingDialog::NewDialogForFilter(std::make_shared<ZbCICustom>()), nullptr);
    EXPECT_EQ(ZbCoreImageSettingDialog::NewDialogForFilter(nullptr), nullptr);
    EXPECT_TRUE(log.Lines().isEmpty()) << log.Lines().join('\n').toStdString();
}

// A picture view whose preview picture is 400 × 300, whatever it shows.
class QuarterView : public test::FakeEditor {
public:
    Picture GetPreviewOut() override {
        previewOut = MPicMng::NewMPicture(400, 300, 32, 1, 1);
        return previewOut;
    }
};

// What the window shows in a 400 × 300 view of a 2000 × 1500 picture after
// the moves, and the filter it leaves (after OK).
struct Preview {
    QImage shown;
    ZbCIFilterRef filter;
};
Preview PreviewAfter(const Picture& picture, const ZbCIFilterRef& filter,
                     const std::vector<std::pair<const char*, int>>& moves) {
    QuarterView view;
    view.picture = picture;
    const auto task = ViewerOFIOperations::Current().NewCoreImageFilterTask(&view, filter);
    Preview p{{}, filter};
    test::WhenModal([&](CIDialogFrame& d) {
        for (const auto& [slider, v] : moves) d.Slider(slider)->setValue(v);
        test::HandleWaitingEvents();
        p.shown = view.previewOut->Image().copy();
        d.PushButton1()->click();
    });
    EXPECT_TRUE(std::static_pointer_cast<TPicEditCoreImageFilter>(task)->OpenSettingWindow(picture));
    return p;
}

// Rendered from the reduced picture with the lengths scaled, the cell and
// tile previews stay close to the full render reduced, and far from the
// picture unfiltered.
TEST(StyleSettingWindows, ScaledPreviewsMatchTheFullRenderReduced) {
    RegisterCoreImageDialogs();
    struct Case {
        const char* what;
        std::function<ZbCIFilterRef()> make;
        std::vector<std::pair<const char*, int>> moves;
        double within;
    };
    const Case cases[] = {
        // A cell's colour comes from one point of the picture: on the reduced
        // copy that point is already an average. On this scene every bar's
        // edge falls at the middle of a column of cells, whose point lies on
        // the edge: a fifth of the picture is black or yellow at full size and
        // a mix of the two in the preview (measured: 8.6 levels mean).
        {"pixellate at 40", [] { return std::make_shared<ZbCIPixellate>(); }, {{"SlSize", 4000}}, 10},
        {"kaleidoscope", [] { return std::make_shared<ZbCIKaleidoscope>(); }, {{"SlX", 30}, {"SlAngle", 20}}, 3},
        {"triangle tile at 200", [] { return std::make_shared<ZbCITriangleTile>(); },
         {{"SlWidth", 20000}, {"SlAngle", 15}}, 3},
        {"edge work", [] { return std::make_shared<ZbCIEdgeWork>(); }, {{"SlRad", 1000}}, 4},
    };
    const Picture picture = test::Scene(2000, 1500);
    const QImage plain = imaging::AreaReduce(picture->Image(), {400, 300});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Preview p = PreviewAfter(picture, c.make(), c.moves);
        ASSERT_FALSE(p.shown.isNull());
        const QImage expected = imaging::AreaReduce(test::FullRender(p.filter, picture), {400, 300});
        EXPECT_LT(test::MeanDifference(p.shown, expected), c.within);
        EXPECT_GT(test::MeanDifference(p.shown, plain), 10.0) << "the preview shows the filter";
    }
}

// The kaleidoscope's relative centre at a quarter of the width lies at a
// quarter of whatever picture it is given: the preview copy on the reduced
// picture and the full run each equal the filter centred there absolutely.
TEST(StyleSettingWindows, KaleidoscopeCentreFollowsThePicture) {
    RegisterCoreImageDialogs();
    const Picture picture = test::Scene(2000, 1500);
    const Preview p = PreviewAfter(picture, std::make_shared<ZbCIKaleidoscope>(), {{"SlX", 25}, {"SlAngle", 30}});
    auto centredAt = [](float x, float y) {
        auto f = std::make_shared<ZbCIKaleidoscope>();
        f->inputCenter(x, y, false);
        f->inputAngle(float(30 / 180.0 * 3.141592));
        return f;
    };
    const Picture reduced = PictureObject::FromImage(imaging::AreaReduce(picture->Image(), {400, 300}));
    EXPECT_LT(test::MeanDifference(p.shown, test::FullRender(centredAt(100, 150), reduced)), 0.5);
    EXPECT_GT(test::MeanDifference(p.shown, test::FullRender(centredAt(200, 150), reduced)), 5.0);
    EXPECT_EQ(test::FullRender(p.filter, picture), test::FullRender(centredAt(500, 750), picture));
}

} // namespace
} // namespace kavio
