/*
 * Pins down the integer geometry records and their helpers by worked numbers. A rectangle is x, y,
 * width and height, and the helpers return new records, with an all-zero one for "nothing". The
 * records also turn into raw bytes in either byte order and into a Variant and back; a form that
 * does not match is refused and leaves the target as it was.
 */
#include "core/geometry/Coordinates.h"
#include "runtime/RuntimeException.h"
#include "support/CoordinatesPrint.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace kavio;
using namespace kavio::Coordinates;

// The far edges belong to the rectangle: at width 10 both x = 0 and x = 10 are inside, and 11 is
// the first x outside.
TEST(Coordinates, IsInCountsAllEdges) {
    const sRect r{0, 0, 10, 10};
    EXPECT_TRUE(IsIn(r, 0, 0));
    EXPECT_TRUE(IsIn(r, 10, 10));
    EXPECT_FALSE(IsIn(r, 11, 5));
    EXPECT_FALSE(IsIn(r, 5, -1));
}

TEST(Coordinates, Intersection) {
    // The left edge is max(0, 5) = 5 and the right edge min(10, 15) = 10, which leaves a width of
    // 5; the same holds for y.
    EXPECT_EQ(sRectAnd({0, 0, 10, 10}, {5, 5, 10, 10}), (sRect{5, 5, 5, 5}));
    EXPECT_EQ(sRectAnd({0, 0, 10, 10}, {10, 0, 5, 5}), sRect{}); // touching only
    EXPECT_EQ(sRectAnd({3, 3, 0, 5}, {0, 0, 10, 10}), sRect{});  // empty input
}

// The pieces are compared in order, not as a set. In the first row four strips of area 21 run
// round the 4 by 4 hole: 84 = 100 - 16. In the fifth row b lies wholly to the right, yet a is
// still cut at y = 3, into 70 + 30. When b is past a in both directions, a comes back whole.
TEST(Coordinates, SubtractionWorkedExamples) {
    const sRect a{0, 0, 10, 10};
    const struct {
        sRect b;
        std::vector<sRect> pieces;
    } cases[] = {
        {{3, 3, 4, 4}, {{0, 3, 3, 7}, {0, 0, 7, 3}, {7, 0, 3, 7}, {3, 7, 7, 3}}},
        {{5, 5, 10, 10}, {{0, 5, 5, 5}, {0, 0, 10, 5}}},
        {{-5, -5, 10, 10}, {{5, 0, 5, 5}, {0, 5, 10, 5}}},
        {{-5, 3, 20, 4}, {{0, 0, 10, 3}, {0, 7, 10, 3}}},
        {{20, 3, 5, 4}, {{0, 3, 10, 7}, {0, 0, 10, 3}}},
        {{20, 20, 5, 5}, {{0, 0, 10, 10}}},
        {{-5, -5, 20, 20}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.b));
        EXPECT_EQ(sRectSub(a, c.b), c.pieces);
    }
    // An empty a gives no pieces, even where b does not touch it.
    EXPECT_TRUE(sRectSub({0, 0, 0, 10}, {20, 20, 5, 5}).empty());
    EXPECT_TRUE(sRectSub({0, 0, 10, 0}, {20, 20, 5, 5}).empty());
}

TEST(Coordinates, NormaliseDistanceAndText) {
    // A negative size runs back from the corner: x = 10 - 4 = 6 and y = 10 - 6 = 4, with the sizes
    // made positive. A size of zero is left alone.
    EXPECT_EQ(sRectNormalize({10, 10, -4, -6}), (sRect{6, 4, 4, 6}));
    EXPECT_EQ(sRectNormalize({1, 2, 3, 0}), (sRect{1, 2, 3, 0}));
    EXPECT_DOUBLE_EQ(Distance({0, 0}, {3, 4}), 5.0);
    EXPECT_EQ(SizeToString(GetSize(640, 480)), "[w=640,h=480]");
    EXPECT_EQ(SizeToString({0, -1}), "[w=0,h=-1]");
    EXPECT_EQ(ZBRectToSRect(std::nullopt), sRect{});
    EXPECT_EQ(ZBRectToSRect(QRect(1, 2, 3, 4)), (sRect{1, 2, 3, 4}));
    EXPECT_EQ(sRectToZBRect({1, 2, 3, 4}), QRect(1, 2, 3, 4));
}

// Each field takes 8 bytes, and true means least significant byte first. So 300 = 0x12C begins 2C
// 01, and -40000 begins C0 63 and is filled up with FF.
TEST(Coordinates, RawFormInBothByteOrders) {
    const sPoint p{1, 2};
    EXPECT_EQ(test::Hex(p.StringValue(true)), "01 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00");
    EXPECT_EQ(test::Hex(p.StringValue(false)), "00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 02");
    EXPECT_EQ(p, (sPoint{1, 2})); // getting the big-endian form leaves the record alone

    const sRect r{-1, 2, 300, -40000};
    EXPECT_EQ(test::Hex(r.StringValue(true)),
              "FF FF FF FF FF FF FF FF 02 00 00 00 00 00 00 00 2C 01 00 00 00 00 00 00 C0 63 FF FF FF FF FF FF");
    for (bool le : {true, false}) {
        sRect back;
        back.SetStringValue(le, r.StringValue(le));
        EXPECT_EQ(back, r);
        sRange range{7, 9}, rangeBack;
        rangeBack.SetStringValue(le, range.StringValue(le));
        EXPECT_EQ(rangeBack, range);
        sSize size{640, 480}, sizeBack;
        sizeBack.SetStringValue(le, size.StringValue(le));
        EXPECT_EQ(sizeBack, size);
    }
    sPoint swapped = p;
    // Swapping the fields and then writing little-endian gives the bytes of the unswapped
    // big-endian form.
    swapped.EndianSwap();
    EXPECT_EQ(swapped.StringValue(true), p.StringValue(false));
}

TEST(Coordinates, RawFormOfTheWrongLengthIsRefused) {
    sRect r{1, 2, 3, 4};
    const QByteArray raw = r.StringValue(true);
    // Lengths 31, 33, 0 and 16 against the 32 an sRect needs. The values are checked after each
    // throw, so a partial read would show.
    for (const QByteArray& bad : {raw.left(31), raw + '\0', QByteArray(), sPoint{}.StringValue(true)}) {
        EXPECT_THROW(r.SetStringValue(true, bad), InvalidArgumentException);
        EXPECT_EQ(r, (sRect{1, 2, 3, 4}));
    }
    sRange range{5, 6};
    EXPECT_THROW(range.SetStringValue(false, raw), InvalidArgumentException);
    EXPECT_EQ(range, (sRange{5, 6}));
}

TEST(Coordinates, RecordsInVariantsCarryTheirTypeName) {
    const Variant v = ToVariant(sRect{1, 2, 3, 4});
    EXPECT_EQ(v.ObjectValue()->FullTypeName(), "Coordinates.sRect");
    sRect r;
    ASSERT_TRUE(FromVariant(v, r));
    EXPECT_EQ(r, (sRect{1, 2, 3, 4}));
    // Starts with values of its own, to show that a failed conversion does not write to its
    // target.
    sSize s{9, 9};
    EXPECT_FALSE(FromVariant(v, s)); // another record type
    EXPECT_FALSE(FromVariant(Variant(5), s));
    EXPECT_EQ(s, (sSize{9, 9}));
}
