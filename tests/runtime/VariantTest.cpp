#include "runtime/RuntimeException.h"
#include "runtime/Variant.h"

#include <gtest/gtest.h>

using namespace kavio;

TEST(Variant, TypeNumbersAndConversions) {
    EXPECT_EQ(Variant().VarType(), 0);
    EXPECT_EQ(Variant(3).VarType(), 2);
    EXPECT_EQ(Variant(0.5).VarType(), 5);
    EXPECT_EQ(Variant("x").VarType(), 8);
    EXPECT_EQ(Variant(true).VarType(), 11);
    EXPECT_EQ(Variant(Color{1, 2, 3, 4}).VarType(), 16);
    EXPECT_EQ(Variant(Dictionary::Create()).VarType(), 9);

    EXPECT_EQ(Variant("42").IntegerValue(), 42);
    EXPECT_EQ(Variant("12abc").IntegerValue(), 12);
    EXPECT_DOUBLE_EQ(Variant("-1.25").DoubleValue(), -1.25);
    EXPECT_EQ(Variant(-7).StringValue(), "-7");
    EXPECT_EQ(Variant(0.5).StringValue(), "0.5");
    EXPECT_EQ(Variant(true).StringValue(), "True");
    EXPECT_TRUE(Variant("TRUE").BooleanValue());
    EXPECT_FALSE(Variant("yes").BooleanValue());
    EXPECT_EQ(Variant(2.9).IntegerValue(), 2);
    EXPECT_EQ(Variant().StringValue(), "");
    EXPECT_THROW(Variant(Dictionary::Create()).StringValue(), TypeMismatchException);
}

TEST(Variant, EqualityIgnoresCaseAndComparesNumbersByValue) {
    EXPECT_EQ(Variant("Class:"), Variant("class:"));
    EXPECT_EQ(Variant(2), Variant(2.0));
    EXPECT_FALSE(Variant(2) == Variant("2"));
    auto d = Dictionary::Create();
    EXPECT_EQ(Variant(d), Variant(d));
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
    EXPECT_EQ(d->Key(1).StringValue(), "A");
    EXPECT_EQ(d->Value("A").IntegerValue(), 20);
    EXPECT_EQ(d->Value(3).StringValue(), "three");
    EXPECT_THROW(d->Value("missing"), KeyNotFoundException);
    EXPECT_EQ(d->Lookup("missing", 9).IntegerValue(), 9);
    d->Remove("B");
    EXPECT_EQ(d->Count(), 2);
    EXPECT_EQ(d->Key(0).StringValue(), "A");
    EXPECT_TRUE(d->HasKey(3));
    EXPECT_THROW(d->Key(5), OutOfBoundsException);
}

TEST(RuntimeException, CapturesStackAndTypeName) {
    try {
        throw OutOfBoundsException("past the end", 7);
    } catch (const RuntimeException& e) {
        EXPECT_EQ(e.FullTypeName(), "OutOfBoundsException");
        EXPECT_EQ(e.Message(), "past the end");
        EXPECT_EQ(e.ErrorNumber(), 7);
        EXPECT_FALSE(e.Stack().isEmpty());
    }
}
