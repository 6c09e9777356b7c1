#include "core/input/ClickInfo.h"

#include <gtest/gtest.h>

using namespace kavio;

namespace {
struct FakeClock {
    double now = 5'000'000;
    ClockFn Fn() {
        return [this] { return now; };
    }
};
} // namespace

TEST(ClickInfo, DoubleClickAndDragThresholds) {
    const struct {
        int dx, dy;
        double elapsed;
        bool doubleClick, drag;
    } cases[] = {
        {3, 3, 299'999, true, true},    // after 250 ms, 3 pixels is a drag as well
        {-3, -3, 0, true, false},       {4, 0, 0, false, false},      {0, 4, 0, false, false},
        {0, 0, 300'000, false, false},  {5, 0, 0, false, true},       {0, -5, 0, false, true},
        {4, 4, 250'000, false, false},  // 250.0 ms is not yet "after 250 ms"
        {3, 0, 250'000, true, false},   {3, 0, 250'001, true, true},  {2, 2, 250'001, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " after " << c.elapsed);
        FakeClock clock;
        const ClickInfo click(100, 200, clock.Fn());
        clock.now += c.elapsed;
        EXPECT_EQ(click.IsDoubleClick(100 + c.dx, 200 + c.dy), c.doubleClick);
        EXPECT_EQ(click.IsDrag(100 + c.dx, 200 + c.dy), c.drag);
    }
}

TEST(ClickInfo, SpringNeedsARestOfMoreThanASecond) {
    FakeClock clock;
    ClickInfo click(10, 10, clock.Fn());
    clock.now += 1'000'000;
    EXPECT_FALSE(click.IsSpring(11, 9)); // exactly one second
    clock.now += 1;
    EXPECT_TRUE(click.IsSpring(11, 9));
    // A move of 2 pixels restarts the rest at the new point.
    EXPECT_FALSE(click.IsSpring(12, 10));
    EXPECT_EQ(click.X(), 12);
    clock.now += 999'999;
    EXPECT_FALSE(click.IsSpring(12, 10));
    clock.now += 2;
    EXPECT_TRUE(click.IsSpring(13, 11));
    // The restart also moved the time a double click measures from.
    EXPECT_FALSE(click.IsDoubleClick(12, 10));
}

TEST(ClickInfo, MovedOncePerNewPosition) {
    FakeClock clock;
    ClickInfo click(1, 1, clock.Fn());
    EXPECT_FALSE(click.IsMoved(1, 1));
    EXPECT_TRUE(click.IsMoved(2, 1));
    EXPECT_FALSE(click.IsMoved(2, 1));
    EXPECT_EQ(click.X(), 2);
    EXPECT_EQ(click.Y(), 1);
}
