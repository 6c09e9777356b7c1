#include "core/geometry/ScreenSource.h"

#include <gtest/gtest.h>

using namespace kavio;
using Coordinates::sRect;

namespace {

class ScreenSourceTest : public ::testing::Test {
protected:
    void TearDown() override { Screens::SetSource(nullptr); }
};

// A laptop at (0, 0) with a panel on top, and a larger screen to its right.
const Screens::Screen kLaptop{{0, 0, 1440, 900}, {0, 23, 1440, 877}};
const Screens::Screen kRight{{1440, 0, 1920, 1080}, {1440, 0, 1920, 1040}};

} // namespace

TEST_F(ScreenSourceTest, AFixedSourceReplacesQtsScreensUntilReset) {
    Screens::SetSource(std::make_shared<Screens::FixedScreens>(std::vector{kLaptop, kRight}));
    EXPECT_EQ(Screens::List().size(), 2u);
    EXPECT_EQ(Screens::Main(), kLaptop);

    Screens::SetSource(nullptr);
    // Qt's screens again: the offscreen platform has one.
    EXPECT_FALSE(Screens::List().empty());
    EXPECT_FALSE(Screens::Main().available == kLaptop.available);
}

TEST_F(ScreenSourceTest, WithoutScreensOneStandsIn) {
    Screens::SetSource(std::make_shared<Screens::FixedScreens>(std::vector<Screens::Screen>{}));
    const Screens::Screen s = Screens::Main();
    EXPECT_EQ(s.available, (sRect{0, 0, 1024, 768}));
    EXPECT_EQ(Screens::List().size(), 1u);
}

TEST_F(ScreenSourceTest, HoldingPicksTheScreenWithTheLargestSharedPart) {
    Screens::SetSource(std::make_shared<Screens::FixedScreens>(std::vector{kLaptop, kRight}));
    struct Case {
        const char* label;
        sRect window;
        Screens::Screen expected;
    } const cases[] = {
        {"inside the laptop", {100, 100, 800, 600}, kLaptop},
        {"mostly right", {1300, 100, 800, 600}, kRight},
        {"mostly left", {1000, 100, 800, 600}, kLaptop},
        {"on a vanished third screen", {3400, 100, 800, 600}, kLaptop},
        {"empty", {1500, 100, 0, 0}, kLaptop},
    };
    for (const Case& c : cases) EXPECT_EQ(Screens::Holding(c.window), c.expected) << c.label;
}

// A window's content moved so that it and its frame (title bar 20, borders
// 1, bottom edge 5) lie in the laptop's area; its size never changes.
TEST_F(ScreenSourceTest, MoveInsideKeepsTheFrameInTheAreaTitleBarFirst) {
    const Screens::FrameMargins frame{1, 20, 1, 5};
    const sRect area = kLaptop.available; // 0, 23, 1440 x 877
    struct Case {
        const char* label;
        sRect content;
        sRect expected;
    } const cases[] = {
        {"inside", {100, 100, 600, 400}, {100, 100, 600, 400}},
        {"title bar above the area", {100, 30, 600, 400}, {100, 43, 600, 400}},
        {"at the corner", {0, 0, 600, 400}, {1, 43, 600, 400}},
        {"past the right and bottom", {1200, 800, 600, 400}, {839, 495, 600, 400}},
        {"wider and taller than the area", {-40, -40, 2000, 1200}, {1, 43, 2000, 1200}},
    };
    for (const Case& c : cases) EXPECT_EQ(Screens::MoveInside(c.content, frame, area), c.expected) << c.label;
}

// A window comes back wholly inside the area with its frame: moved first,
// then its right and bottom edges brought in, never below its smallest size.
TEST_F(ScreenSourceTest, FitInsideMovesThenShrinksAWindowToLieWhollyInTheArea) {
    const Screens::FrameMargins frame{1, 24, 1, 1};
    const sRect area{0, 0, 1024, 700};
    struct Case {
        const char* label;
        sRect content;
        sRect expected;
    } const cases[] = {
        {"inside", {100, 100, 600, 400}, {100, 100, 600, 400}},
        {"past the right: moved, same size", {800, 100, 600, 400}, {423, 100, 600, 400}},
        {"taller than the area: moved up, then shorter", {0, 20, 1000, 700}, {1, 24, 1000, 675}},
        {"a 1600 x 1000 screen's window", {40, 60, 1500, 900}, {1, 24, 1022, 675}},
        {"above and left of the area", {-300, -50, 400, 300}, {1, 24, 400, 300}},
        {"smaller than its smallest size: kept, title bar inside", {500, 500, 1200, 900}, {1, 24, 1200, 900}},
    };
    for (const Case& c : cases) {
        const int64_t minW = c.content.w == 1200 ? 1200 : 200;
        const int64_t minH = c.content.w == 1200 ? 900 : 150;
        EXPECT_EQ(Screens::FitInside(c.content, frame, area, minW, minH), c.expected) << c.label;
    }
}
