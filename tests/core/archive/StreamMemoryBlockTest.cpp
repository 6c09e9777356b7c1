/*
 * Checks a fixed-size block of bytes that is written and read through one shared cursor. Number
 * writes store little-endian bytes at the cursor and move it on, so a test that reads back what it
 * wrote must first set the position to 0. An access that does not fit in the block throws
 * OutOfBoundsException and leaves the cursor where it was. Contents are compared as hex text,
 * which pins the byte layout and not just the round trip.
 */
#include "core/archive/StreamMemoryBlock.h"
#include "runtime/RuntimeException.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kavio;
using kavio::MemoryUtil::StreamMemoryBlock;

TEST(StreamMemoryBlock, WritesLittleEndianFieldsAndAdvances) {
    // 4 + 2 + 8 bytes fill the block exactly.
    StreamMemoryBlock s(14);
    s.WriteUInt32Value(14);
    s.WriteUInt16Value(2);
    s.WriteInt64Value(-1);
    EXPECT_EQ(s.Position(), 14);
    EXPECT_EQ(test::Hex(s.Data()), "0E 00 00 00 02 00 FF FF FF FF FF FF FF FF");

    // Only the low bits of the unsigned kinds are kept.
    StreamMemoryBlock t(6);
    // 0x12345 keeps 0x2345, stored as 45 23; the wider value below keeps only 2, stored as 02 00
    // 00 00.
    t.WriteUInt16Value(0x12345);
    t.WriteUInt32Value(0x1'0000'0002LL);
    EXPECT_EQ(test::Hex(t.Data()), "45 23 02 00 00 00");
}

TEST(StreamMemoryBlock, ReadsBackWhatWasWritten) {
    StreamMemoryBlock s(8);
    // 0.5 is 0x3FE0000000000000 as an IEEE 754 double, so its two non-zero bytes come last.
    s.WriteDoubleValue(0.5);
    EXPECT_EQ(test::Hex(s.Data()), "00 00 00 00 00 00 E0 3F");
    s.SetPosition(0);
    EXPECT_EQ(s.ReadDoubleValue(), 0.5);

    for (double d : {-1.25, 1e300, -0.0, std::numeric_limits<double>::infinity()}) {
        StreamMemoryBlock b(8);
        b.WriteDoubleValue(d);
        b.SetPosition(0);
        const double back = b.ReadDoubleValue();
        EXPECT_EQ(back, d);
        // -0.0 == 0.0 is true, so a lost sign would pass the comparison above.
        EXPECT_EQ(std::signbit(back), std::signbit(d));
    }

    // One term per field, in the order of the writes below: 19 bytes in all.
    StreamMemoryBlock all(2 + 4 + 8 + 1 + 4);
    all.WriteUInt16Value(65535);
    all.WriteUInt32Value(0xFFFFFFFF);
    all.WriteInt64Value(INT64_MIN);
    all.WriteBooleanValue(true);
    all.WriteColorValue(Color{1, 2, 3, 4});
    EXPECT_EQ(all.Position(), all.Size());
    EXPECT_EQ(test::Hex(all.Data().right(4)), "01 02 03 04"); // red, green, blue, alpha
    all.SetPosition(0);
    EXPECT_EQ(all.ReadUInt16Value(), 65535);
    EXPECT_EQ(all.ReadUInt32Value(), 4294967295LL); // unsigned, not -1
    EXPECT_EQ(all.ReadInt64Value(), INT64_MIN);
    EXPECT_TRUE(all.ReadBooleanValue());
    EXPECT_EQ(all.ReadColorValue(), (Color{1, 2, 3, 4}));
}

TEST(StreamMemoryBlock, TextCountsUtf8Bytes) {
    const QString japanese = QStringLiteral("日本語");
    // Each of the three characters takes three bytes in UTF-8. The count given to ReadStringValue
    // is in bytes too, not characters.
    StreamMemoryBlock s(9);
    s.WriteStringValue(japanese);
    EXPECT_EQ(s.Position(), 9);
    s.SetPosition(0);
    EXPECT_EQ(s.ReadStringValue(9), japanese);

    // A count of 0 reads nothing, also at the very end.
    EXPECT_EQ(s.ReadStringValue(0), QString());
    EXPECT_EQ(s.Position(), 9);
    EXPECT_TRUE(s.ReadBytesValue(0).isEmpty());
}

TEST(StreamMemoryBlock, AccessOutsideTheBlockRaisesAndKeepsThePosition) {
    StreamMemoryBlock s(6);
    // Three bytes are left from here: too few for the accesses of four and eight bytes, just
    // enough for ReadBytesValue(3) at the end.
    s.SetPosition(3);
    EXPECT_THROW(s.ReadUInt32Value(), OutOfBoundsException);
    EXPECT_EQ(s.Position(), 3);
    EXPECT_THROW(s.WriteInt64Value(1), OutOfBoundsException);
    EXPECT_THROW(s.ReadStringValue(4), OutOfBoundsException);
    EXPECT_THROW(s.ReadStringValue(-1), OutOfBoundsException);
    EXPECT_THROW(s.ReadSubBlock(4), OutOfBoundsException);
    EXPECT_EQ(s.Position(), 3);
    EXPECT_EQ(s.ReadBytesValue(3).size(), 3);

    // SetPosition accepts a place outside the block; it is the next access that throws.
    s.SetPosition(-1);
    EXPECT_THROW(s.ReadBooleanValue(), OutOfBoundsException);
    s.SetPosition(INT64_MAX);
    EXPECT_THROW(s.ReadBytesValue(1), OutOfBoundsException);
    s.SetPosition(2);
    EXPECT_THROW(s.ReadBytesValue(INT64_MAX), OutOfBoundsException); // no overflow past the check
    EXPECT_THROW(StreamMemoryBlock(-1), OutOfBoundsException);
}

TEST(StreamMemoryBlock, SubBlockReadsItsOwnRangeOnly) {
    StreamMemoryBlock s(test::FromHex("AA 01 00 02 00 BB"));
    // Skips AA, so the sub-block covers 01 00 02 00 and BB stays outside. The sub-block has its
    // own cursor, starting at 0, while the parent's moves past the four bytes to 5.
    s.AddPosition(1);
    StreamMemoryBlock sub = s.ReadSubBlock(4);
    EXPECT_EQ(s.Position(), 5);
    EXPECT_EQ(sub.Size(), 4);
    EXPECT_EQ(sub.ReadUInt16Value(), 1);
    EXPECT_EQ(sub.ReadUInt16Value(), 2);
    EXPECT_THROW(sub.ReadBooleanValue(), OutOfBoundsException); // the parent's next byte is not reachable
}

TEST(MemoryUtil, HandleToPtrKeepsTheNumber) {
    // Needs more than 32 bits, so a conversion that cut the handle down to 32 would change it.
    const int64_t h = 0x7f00'1234'5678;
    EXPECT_EQ(reinterpret_cast<intptr_t>(MemoryUtil::HandleToPtr(h)), h);
    EXPECT_EQ(MemoryUtil::IntSize(), 8);
}
