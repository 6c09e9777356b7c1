// The filter preview window: its size and place for a picture on a given
// main screen, the fit of its view, and a resize.
#include "../FilterFixtures.h"
#include "coreimage/filters/WinCIFilterPreview.h"
#include "folderview/panels/single/MivoImgViewEdit.h"
#include "messages/MC.h"
#include "support/ScopedScreens.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

namespace kavio {
namespace {

TEST(CoreImagePreviewWindow, SizeAndPlaceFollowThePictureAndTheMainScreen) {
    struct Case {
        const char* what;
        int pw, ph;
        int sw, sh;
        QRect window;
        double zoom;
    };
    // Expected rectangles are centred on the screen. Wide: 1024 / 2000 = 0.512, so 512 high, at x
    // (1440 - 1024) / 2 = 208 and y (900 - 512) / 2 = 194. Tall: 675 is three quarters of 900, the
    // zoom 675 / 2000 = 0.3375; the picture would need just 101 pixels of width, so the minimum of
    // 400 applies.
    const Case cases[] = {
        {"wide picture: 1024 wide", 2000, 1000, 1440, 900, QRect(208, 194, 1024, 512), 0.512},
        {"tall picture: at least 400 wide", 300, 2000, 1440, 900, QRect(520, 112, 400, 675), 0.3375},
        {"small picture: window grown, picture at 100 %", 100, 100, 2560, 1600, QRect(896, 416, 768, 768), 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case replaces the screens before its window is made, so the placement never depends
        // on the machine running the test.
        test::ScopedScreens screens({Screens::Screen{{0, 0, c.sw, c.sh}, {0, 0, c.sw, c.sh}}});
        WinCIFilterPreview window;
        EXPECT_EQ(window.windowTitle(), MC::Preview());
        const Picture picture = test::NoisyPicture(c.pw, c.ph, 4);
        MivoImgViewEdit* view = window.SetPicture(picture);
        ASSERT_EQ(view, window.MainView());
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.geometry(), c.window);
        EXPECT_EQ(view->Image(), picture);
        EXPECT_NEAR(view->ResizeScale(), c.zoom, 1e-9);
    }
}

TEST(CoreImagePreviewWindow, NoPictureLeavesTheWindowHidden) {
    WinCIFilterPreview window;
    // A null picture gives back no view, though the window still has one, without an image.
    EXPECT_EQ(window.SetPicture(nullptr), nullptr);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.MainView()->Image(), nullptr);
}

TEST(CoreImagePreviewWindow, ResizeRefitsThePictureAndKeepsThePreviewPicture) {
    test::ScopedScreens screens;
    WinCIFilterPreview window;
    MivoImgViewEdit* view = window.SetPicture(test::NoisyPicture(800, 400, 5));
    ASSERT_NE(view, nullptr);
    const Picture out = view->GetPreviewOut();
    const double before = view->ResizeScale();
    window.resize(400, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->size(), QSize(400, 300));
    // The width decides: 400 / 800 = 0.5 is smaller than 300 / 400 = 0.75.
    EXPECT_NEAR(view->ResizeScale(), 0.5, 1e-9);
    EXPECT_LT(view->ResizeScale(), before);
    EXPECT_EQ(view->PreviewImg(), out);
}

} // namespace
} // namespace kavio
