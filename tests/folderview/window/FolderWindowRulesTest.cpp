// The folder window's arithmetic (scroll values, first items, released cell
// views, the preview box, the wheel), member placement, the key throttle and
// the file-information target.
#include "folderview/window/FileInfoTarget.h"
#include "folderview/window/FolderWindowRules.h"
#include "folderview/window/KeyThrottle.h"

#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

namespace kavio {
namespace {

using namespace FolderWindowRules;

// The result is the index plus 1, held between 1 and the count: 3 gives 4, 25 gives 26 and is cut
// to 10, -1 gives 0 and is raised to 1. For an empty folder the two bounds cross (1 above 0) and
// the lower one wins, so a caller must still check the count before it takes item 1.
TEST(FolderWindowRulesTest, SingleViewShowsFirstIndexPlusOneClamped) {
    struct Case {
        const char* label;
        int64_t firstIndex, count, num;
    } cases[] = {
        {"inside", 3, 10, 4},
        {"past the end: the last item", 25, 10, 10},
        {"below 0: the first item", -1, 10, 1},
        {"empty folder: 1, which names no item", 0, 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(SingleViewNum(c.firstIndex, c.count), c.num) << c.label;
}

// The first item is a number from 1, the scroll value a row from 0: index 10 in 4 columns lies in
// row 10 / 4 = 2, which starts at item 2 * 4 + 1 = 9. The page step is one row less than shown,
// but at least 1. The grid maxima equal count / columns - rows + 1 in whole numbers, not below 0:
// 100 / 4 - 3 + 1 = 23. The single view has Count - 1 instead, and there an empty folder does give
// -1.
TEST(FolderWindowRulesTest, PanelFirstItemAndScrollValues) {
    struct Case {
        const char* label;
        int64_t firstIndex, count, columns, rows;
        int64_t firstNum;
        ScrollValues scroll;
    } cases[] = {
        {"unset index", -1, 100, 4, 3, 1, {0, 2, 23}},
        {"index 10 in 4 columns: its row starts at 9", 10, 100, 4, 3, 9, {2, 2, 23}},
        {"10 items in 4 x 2", 0, 10, 4, 2, 1, {0, 1, 1}},
        {"12 items in 4 x 2", 0, 12, 4, 2, 1, {0, 1, 2}},
        {"empty grid", 0, 0, 4, 2, 1, {0, 1, 0}},
        {"grid of no row", 0, 10, 4, 0, 1, {0, 1, 3}},
        {"single view: in items, maximum Count - 1", 6, 10, 1, 1, 7, {6, 1, 9}},
        {"single view of an empty folder", 0, 0, 1, 1, 1, {0, 1, -1}},
        {"no column counts as one", 5, 10, 0, 4, 6, {5, 3, 7}},
        {"negative columns count as one", 5, 10, -3, 4, 6, {5, 3, 7}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PanelFirstNum(c.firstIndex, c.columns), c.firstNum) << c.label;
        const ScrollValues got = Scroll(c.firstIndex, c.count, c.columns, c.rows);
        EXPECT_EQ(got.value, c.scroll.value) << c.label;
        EXPECT_EQ(got.pageStep, c.scroll.pageStep) << c.label;
        EXPECT_EQ(got.maximum, c.scroll.maximum) << c.label;
    }
}

// The range is a first item and a length, and the spans are inclusive item numbers. The margin on
// both sides is 100 items or one page, whichever is larger: {150, 20} keeps 150 - 100 = 50 to 150
// + 20 + 100 = 270, while {500, 300} keeps 200 to 1100. A span that would hold no item is left
// out, not returned empty.
TEST(FolderWindowRulesTest, CellViewsAreKeptOnlyNearTheVisibleItems) {
    struct Case {
        const char* label;
        Coordinates::sRange visible;
        int64_t count;
        std::vector<ItemSpan> released;
    } cases[] = {
        {"middle of 1000", {150, 20}, 1000, {{1, 49}, {271, 1000}}},
        {"near the start: nothing before", {60, 20}, 1000, {{181, 1000}}},
        {"keepFrom exactly 2 releases item 1", {102, 20}, 1000, {{1, 1}, {223, 1000}}},
        {"a large page widens the margin", {500, 300}, 2000, {{1, 199}, {1101, 2000}}},
        {"a small folder keeps everything", {1, 20}, 50, {}},
        {"the margin reaches the end exactly", {1, 20}, 121, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReleaseSpans(c.visible, c.count), c.released) << c.label;
}

// The smaller of the wanted height and the side bar less 100 wins, and a negative rest becomes 0:
// a side bar of 80 would leave -20.
TEST(FolderWindowRulesTest, PreviewBoxLeavesTheTree100Pixels) {
    struct Case {
        const char* label;
        int64_t wanted, sidebar, height;
    } cases[] = {
        {"room enough", 250, 500, 250},
        {"capped at the side bar less 100", 250, 300, 200},
        {"a short side bar gives 0", 250, 80, 0},
        {"no box wanted", 0, 500, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(PreviewBoxHeight(c.wanted, c.sidebar), c.height) << c.label;
}

// One notch moves the index by a whole row, so 5 notches in 5 columns ask for 25. The upper limit
// in a single row is the count itself, here 10, one past the last index 9. Going back from there
// lands on 5, a row start again.
TEST(FolderWindowRulesTest, WheelScrollsWholeRowsWithinTheLastPage) {
    struct Case {
        const char* label;
        int64_t firstIndex, notches, count, columns, rows, result;
    } cases[] = {
        {"5 x 1 of 10 items reaches 10", 0, 5, 10, 5, 1, 10},
        {"one notch back from 10", 10, -1, 10, 5, 1, 5},
        {"one notch down", 0, 1, 100, 4, 3, 4},
        {"up past the top", 4, -3, 100, 4, 3, 0},
        {"a folder that fits stays at 0", 0, 2, 6, 4, 3, 0},
        {"single view: up to Count", 8, 5, 10, 1, 1, 10},
        {"no column counts as one", 0, 3, 10, 0, 4, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WheelFirstIndex(c.firstIndex, c.notches, c.count, c.columns, c.rows), c.result) << c.label;
}

// The answer tells whether anything was changed, so each state is asked for twice to see the
// second call answer false.
TEST(FolderWindowRulesTest, SetControlRectHidesShowsAndMovesOnlyWhatDiffers) {
    QWidget parent;
    auto* control = new QWidget(&parent);
    control->setGeometry(5, 6, 70, 80);
    // isHidden is asked and not isVisible, because the parent is never shown and a child of it
    // would count as invisible throughout.
    ASSERT_FALSE(control->isHidden());

    EXPECT_TRUE(SetControlRect(control, {0, 0, 0, 0})) << "a shown control is hidden";
    EXPECT_TRUE(control->isHidden());
    EXPECT_EQ(control->geometry(), QRect(5, 6, 70, 80)) << "hidden with its geometry";
    // A width of 0 alone means hidden, whatever the height. The new place 1, 2 is not taken over
    // either, so the old geometry survives.
    EXPECT_FALSE(SetControlRect(control, {1, 2, 0, 40})) << "already hidden";
    EXPECT_EQ(control->geometry(), QRect(5, 6, 70, 80));

    EXPECT_TRUE(SetControlRect(control, {5, 6, 70, 80})) << "shown again, though in place";
    EXPECT_FALSE(control->isHidden());
    EXPECT_FALSE(SetControlRect(control, {5, 6, 70, 80})) << "nothing to change";

    // First only the position differs, then only the width; either is enough for a move.
    EXPECT_TRUE(SetControlRect(control, {9, 6, 70, 80}));
    EXPECT_TRUE(SetControlRect(control, {9, 6, 71, 80}));
    EXPECT_EQ(control->geometry(), QRect(9, 6, 71, 80));
    EXPECT_FALSE(SetControlRect(control, {9, 6, 71, 80}));
}

// The clock is scripted and counts microseconds, so 60 ms are 60000.
TEST(KeyThrottleTest, RepeatsOfOneKeyWithin60MsAreSwallowed) {
    double now = 1000000;
    KeyThrottle throttle([&] { return now; });
    QStringList seen;
    // The handler moves the clock itself, which puts the time of the handling between the call of
    // Pass and its return.
    auto press = [&](const QString& key, double handlingUs = 0) {
        return throttle.Pass(key, [&] {
            seen << key;
            now += handlingUs;
        });
    };
    // Handling runs from 1000000 to 1500000. The next press comes at 1559999, 559999 after the
    // start but only 59999 after the end, and is swallowed.
    EXPECT_TRUE(press(QStringLiteral("A"), 500000)) << "a long handling";
    now += 59999;
    EXPECT_FALSE(press(QStringLiteral("a"))) << "measured from the end of the handling; case ignored";
    EXPECT_TRUE(press(QStringLiteral("b"))) << "another key passes";
    now += 10;
    // Only 10 microseconds later, yet it passes: b was handled in between and is now the key
    // compared with.
    EXPECT_TRUE(press(QStringLiteral("a")));
    // Exactly 60000 already passes, so the limit itself is outside the swallowed span.
    now += 60000;
    EXPECT_TRUE(press(QStringLiteral("a"))) << "60 ms after: handled again";
    EXPECT_EQ(seen, (QStringList{"A", "b", "a", "a"}));
}

// The clock stands still here, so whichever key is remembered as the last one is swallowed. The
// exception goes through to the caller, and y is not recorded.
TEST(KeyThrottleTest, AHandlingThatRaisesLeavesTheLastKey) {
    double now = 1000000;
    KeyThrottle throttle([&] { return now; });
    EXPECT_TRUE(throttle.Pass(QStringLiteral("x"), [] {}));
    EXPECT_THROW(throttle.Pass(QStringLiteral("y"), [] { throw std::runtime_error("panel"); }), std::runtime_error);
    EXPECT_FALSE(throttle.Pass(QStringLiteral("x"), [] {})) << "x is still the last key";
    EXPECT_TRUE(throttle.Pass(QStringLiteral("y"), [] {}));
}

TEST(FileInfoTargetTest, KeepsTheTargetAndRetargetsTheRegisteredWindow) {
    // The target is static and shared by the whole process, so it is cleared before and after the
    // test.
    FileInfoTarget::Clear();
    const KavioFileRef a = KavioFile::New();
    FileInfoTarget::Set(a);
    EXPECT_EQ(FileInfoTarget::Get(), a) << "kept while no window is registered";

    std::vector<KavioFileRef> shown;
    // The hook keeps a reference to the local vector and so must not be called after the test has
    // ended. Registering it does not replay the target already set: a is missing from the list
    // below.
    FileInfoTarget::SetRetargetHook([&](const KavioFileRef& f) { shown.push_back(f); });
    const KavioFileRef b = KavioFile::New();
    FileInfoTarget::Set(b);
    FileInfoTarget::Set(nullptr);
    // Clearing the target with null is reported to the hook like any other change.
    EXPECT_EQ(shown, (std::vector<KavioFileRef>{b, nullptr}));
    EXPECT_EQ(FileInfoTarget::Get(), nullptr);
    FileInfoTarget::Clear();
}

} // namespace
} // namespace kavio
