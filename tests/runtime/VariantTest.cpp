/*
 * Checks how script values convert and compare, how a dictionary uses them as keys, and what a
 * runtime exception carries. Values go in as numbers, text, colours, objects or bytes and are read
 * back through the conversions. Dictionary keys follow the same equality as the values themselves,
 * so a change to comparison also changes which entries are replaced, found or removed. Bytes that
 * are not valid UTF-8 take a separate path: they stay exact and compare byte for byte, while valid
 * text ignores case.
 */
#include "runtime/RuntimeException.h"
#include "runtime/Variant.h"

#include <gtest/gtest.h>

using namespace kavio;

// The type numbers are written out as plain numbers, so renumbering the types fails here.
TEST(Variant, TypeNumbersAndConversions) {
    EXPECT_EQ(Variant().VarType(), 0);
    EXPECT_EQ(Variant(3).VarType(), 2);
    EXPECT_EQ(Variant(0.5).VarType(), 5);
    EXPECT_EQ(Variant("x").VarType(), 8);
    EXPECT_EQ(Variant(true).VarType(), 11);
    EXPECT_EQ(Variant(Color{1, 2, 3, 4}).VarType(), 16);
    EXPECT_EQ(Variant(Dictionary::Create()).VarType(), 9);

    EXPECT_EQ(Variant("42").IntegerValue(), 42);
    // Text gives the number it begins with, and what follows is ignored.
    EXPECT_EQ(Variant("12abc").IntegerValue(), 12);
    EXPECT_DOUBLE_EQ(Variant("-1.25").DoubleValue(), -1.25);
    EXPECT_EQ(Variant(-7).StringValue(), "-7");
    EXPECT_EQ(Variant(0.5).StringValue(), "0.5");
    EXPECT_EQ(Variant(true).StringValue(), "True");
    EXPECT_TRUE(Variant("TRUE").BooleanValue());
    // Only the word "true", in any case, is shown to count as true; other text such as "yes" gives
    // false without an exception.
    EXPECT_FALSE(Variant("yes").BooleanValue());
    // The fraction is cut off, not rounded: 2.9 gives 2.
    EXPECT_EQ(Variant(2.9).IntegerValue(), 2);
    EXPECT_EQ(Variant().StringValue(), "");
    // An empty value has a text form, the empty string, but an object has none and throws.
    EXPECT_THROW(Variant(Dictionary::Create()).StringValue(), TypeMismatchException);
}

TEST(Variant, EqualityIgnoresCaseAndComparesNumbersByValue) {
    EXPECT_EQ(Variant("Class:"), Variant("class:"));
    EXPECT_EQ(Variant(2), Variant(2.0));
    // Numbers and text stay unequal even where conversion would give the same value.
    EXPECT_FALSE(Variant(2) == Variant("2"));
    auto d = Dictionary::Create();
    EXPECT_EQ(Variant(d), Variant(d));
    // Objects compare by identity: two dictionaries with equal (here no) contents are different
    // values.
    EXPECT_FALSE(Variant(d) == Variant(Dictionary::Create()));
}

TEST(Dictionary, KeepsInsertionOrderAndMatchesTextKeysIgnoringCase) {
    auto d = Dictionary::Create();
    d->SetValue("b", 1);
    d->SetValue("A", 2);
    d->SetValue(3, "three");
    d->SetValue("a", 20); // replaces "A" in place
    ASSERT_EQ(d->Count(), 3);
    EXPECT_EQ(d->Key(0).StringValue(), "b");
    // Replacing through "a" changed the value only; the key keeps its place and its first
    // spelling.
    EXPECT_EQ(d->Key(1).StringValue(), "A");
    EXPECT_EQ(d->Value("A").IntegerValue(), 20);
    EXPECT_EQ(d->Value(3).StringValue(), "three");
    EXPECT_THROW(d->Value("missing"), KeyNotFoundException);
    EXPECT_EQ(d->Lookup("missing", 9).IntegerValue(), 9);
    d->Remove("B");
    EXPECT_EQ(d->Count(), 2);
    // Removal closes the gap: "A" moves from index 1 to 0 and the key 3 from 2 to 1.
    EXPECT_EQ(d->Key(0).StringValue(), "A");
    EXPECT_TRUE(d->HasKey(3));
    EXPECT_THROW(d->Key(5), OutOfBoundsException);
}

TEST(RuntimeException, CapturesStackAndTypeName) {
    try {
        throw OutOfBoundsException("past the end", 7);
    } catch (const RuntimeException& e) {
        // Caught as the base class, yet the name is that of the class thrown.
        EXPECT_EQ(e.FullTypeName(), "OutOfBoundsException");
        EXPECT_EQ(e.Message(), "past the end");
        EXPECT_EQ(e.ErrorNumber(), 7);
        EXPECT_FALSE(e.Stack().isEmpty());
    }
}

// The NUL case passes its length of 3, since a plain literal would end at the NUL. Bytes ED A0 80
// would encode U+D800, a surrogate, which UTF-8 does not allow.
TEST(Variant, StringsKeepTheBytesTheyWereMadeFrom) {
    struct Case {
        const char* label;
        QByteArray bytes;
        bool raw; // kept as bytes (not valid UTF-8)
    } const cases[] = {
        {"empty", QByteArray(), false},
        {"ascii with NUL", QByteArray("a\0b", 3), false},
        {"Japanese", QByteArray("\xE6\x97\xA5\xE6\x9C\xAC"), false},
        {"nested archive header", QByteArray::fromHex("060000008403"), true},
        {"lone continuation byte", QByteArray("x\x80y"), true},
        {"cut-off sequence", QByteArray("\xE6\x97"), true},
        {"encoded surrogate", QByteArray("\xED\xA0\x80"), true},
    };
    for (const Case& c : cases) {
        const Variant v = Variant::FromBytes(c.bytes);
        EXPECT_EQ(v.VarType(), Variant::TypeString) << c.label;
        EXPECT_EQ(v.ToBytes(), c.bytes) << c.label;
        EXPECT_EQ(v.HoldsRawBytes(), c.raw) << c.label;
        // For raw bytes this text holds replacement characters, so it cannot give the bytes back;
        // ToBytes has to return the kept ones.
        EXPECT_EQ(v.StringValue(), QString::fromUtf8(c.bytes)) << c.label;
    }
    // Text made as text gives its UTF-8 form; other kinds their text.
    EXPECT_EQ(Variant(QStringLiteral("日本")).ToBytes(), QByteArray("\xE6\x97\xA5\xE6\x9C\xAC"));
    EXPECT_EQ(Variant(12).ToBytes(), QByteArray("12"));
    // Raw bytes still convert as text does.
    EXPECT_EQ(Variant::FromBytes(QByteArray("42\x80")).IntegerValue(), 42);
}

TEST(Variant, RawBytesEqualOnlyTheSameBytes) {
    const QByteArray a("\x80\x01"), b("\x80\x02");
    EXPECT_EQ(Variant::FromBytes(a), Variant::FromBytes(a));
    EXPECT_FALSE(Variant::FromBytes(a) == Variant::FromBytes(b)); // both read as U+FFFD and a control
    EXPECT_FALSE(Variant::FromBytes(a) == Variant(QString::fromUtf8(a)));
    // Valid UTF-8 made from bytes is ordinary text: case is ignored.
    EXPECT_EQ(Variant::FromBytes("Class:"), Variant("class:"));

    // As keys, a and b must stay two entries although their texts are the same; matching by text
    // would leave one.
    auto d = Dictionary::Create();
    d->SetValue(Variant::FromBytes(a), 1);
    d->SetValue(Variant::FromBytes(b), 2);
    d->SetValue(Variant::FromBytes(a), 3); // replaces the first
    ASSERT_EQ(d->Count(), 2);
    EXPECT_EQ(d->Value(Variant::FromBytes(a)).IntegerValue(), 3);
    EXPECT_EQ(d->Value(Variant::FromBytes(b)).IntegerValue(), 2);
}
