/*
 * Checks a 64-bit range that includes both its ends, so its length is end - start + 1 and an empty
 * range ends one before its start. It is converted to and from a record of start and length,
 * compared, tested for containment and turned into text.
 */
#include "core/geometry/MivoRange.h"

#include <gtest/gtest.h>

#include <limits>

namespace kavio {
namespace {

TEST(MivoRangeTest, LengthAndEnds) {
    struct Case {
        const char* label;
        MivoRange range;
        int64_t length;
    } const cases[] = {
        {"one item", MivoRange(3, 3), 1},
        {"1 to 20", MivoRange(1, 20), 20},
        {"end one before start: empty", MivoRange(5, 4), 0},
        {"no range seen yet", MivoRange(0, -1), 0},
        {"a new object", MivoRange(), 1},
        {"ends far apart saturate", MivoRange(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()),
         std::numeric_limits<int64_t>::max()},
    };
    for (const Case& c : cases) EXPECT_EQ(c.range.Length(), c.length) << c.label;

    MivoRange r(7, 100);
    // The start stays and the end moves: 7 + 3 - 1 = 9, and for length 0 it becomes 6.
    r.SetLength(3);
    EXPECT_EQ(r, MivoRange(7, 9));
    r.SetLength(0);
    EXPECT_EQ(r, MivoRange(7, 6));
}

TEST(MivoRangeTest, FromAndToTheRangeRecord) {
    EXPECT_EQ(MivoRange(Coordinates::sRange{0, 0}), MivoRange(0, -1));
    // The second number of the record is a length, not an end: 21 + 20 - 1 = 40.
    EXPECT_EQ(MivoRange(Coordinates::sRange{21, 20}), MivoRange(21, 40));
    EXPECT_EQ(MivoRange(21, 40).Range(), (Coordinates::sRange{21, 20}));
    EXPECT_EQ(MivoRange(5, 4).Range(), (Coordinates::sRange{5, 0}));
}

TEST(MivoRangeTest, EqualsAndContent) {
    const MivoRange r(1, 10);
    EXPECT_FALSE(r.Equals(std::nullopt));
    EXPECT_TRUE(r.Equals(r));
    EXPECT_TRUE(r.Equals(MivoRange(1, 10)));
    EXPECT_FALSE(r.Equals(MivoRange(1, 11)));
    EXPECT_FALSE(r.Equals(MivoRange(0, 10)));

    // No range counts as contained, though it equals nothing.
    EXPECT_TRUE(r.Content(std::nullopt));
    EXPECT_TRUE(r.Content(MivoRange(3, 10)));
    EXPECT_TRUE(r.Content(r));
    EXPECT_FALSE(r.Content(MivoRange(0, 5)));
    EXPECT_FALSE(r.Content(MivoRange(5, 11)));
    EXPECT_TRUE(r.Content(MivoRange(5, 4))) << "an empty range inside";
}

TEST(MivoRangeTest, TextHasNoClosingBracket) {
    EXPECT_EQ(MivoRange(1, 20).ToString(), QStringLiteral("[Range start=1 ,end=20"));
    EXPECT_EQ(MivoRange(0, -1).ToString(), QStringLiteral("[Range start=0 ,end=-1"));
    EXPECT_EQ(MivoRange(4, 9).Clone(), MivoRange(4, 9));
}

} // namespace
} // namespace kavio
