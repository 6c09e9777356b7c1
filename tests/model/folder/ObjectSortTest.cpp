/*
 * Checks ObjectSort, which collects pairs of an object and a key and puts them in ascending key
 * order without disturbing equal keys. A sorter is made for one key type, pairs are added, Sort()
 * is called, and objects and keys are read back by an index that starts at 0. Keys of an
 * unsuitable type are turned away when added, so they never reach the sort.
 */
#include "FolderTestUtil.h"
#include "messages/MC.h"
#include "model/ObjectSort.h"

#include <QtCore/QRandomGenerator>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace kavio {
namespace {

// Reads the objects back in their current order as text, which lets a whole result be compared
// with one list.
QStringList Objects(const ObjectSort& s) {
    QStringList out;
    for (int i = 0; i < s.Count(); ++i) out << s.GetObjAtIndex(i).StringValue();
    return out;
}

TEST(ObjectSortTest, SortsAscendingAndKeepsTheOrderOfEqualKeys) {
    // In the first case the keys 3, 1, 2, 1 belong to A, B, C, D. The two 1s come first as B then
    // D, followed by C and A. The type numbers are those of the key constants: 2 is KeyInteger, 5
    // KeyDouble, 8 KeyString.
    struct Case {
        const char* what;
        int type;
        std::vector<Variant> keys;
        QStringList expected; // objects are "A", "B", ... in adding order
    } cases[] = {
        {"integers, ties in adding order", 2, {3, 1, 2, 1}, {"B", "D", "C", "A"}},
        {"reals take integers", 5, {3, 2.5, 2}, {"C", "B", "A"}},
        {"64-bit integers", 3, {int64_t(5000000000LL), int64_t(-1), int64_t(4999999999LL)}, {"B", "C", "A"}},
        {"texts ignore case; equal texts keep their order", 8, {"b.jpg", "A.jpg", "c.jpg", "a.JPG"},
         {"B", "D", "A", "C"}},
        {"all keys equal", 2, {7, 7, 7, 7, 7}, {"A", "B", "C", "D", "E"}},
        {"one pair", 8, {"x"}, {"A"}},
        {"two pairs already in order", 2, {1, 2}, {"A", "B"}},
        {"two pairs reversed", 2, {2, 1}, {"B", "A"}},
    };
    for (const Case& c : cases) {
        ObjectSort s(c.type);
        for (size_t i = 0; i < c.keys.size(); ++i) s.AddObjWithKey(QString(QChar('A' + int(i))), c.keys[i]);
        s.Sort();
        EXPECT_EQ(Objects(s), c.expected) << c.what;
    }
}

TEST(ObjectSortTest, KeysComeBackAsTheyWereAdded) {
    ObjectSort s(ObjectSort::KeyDouble);
    s.AddObjWithKey("three", 3);
    s.AddObjWithKey("two and a half", 2.5);
    s.AddObjWithKey("two", 2);
    s.Sort();
    ASSERT_EQ(s.Count(), 3);
    // The integers 2 and 3 are compared with the real 2.5 but are not converted in storage, so
    // their type is still integer after the sort.
    EXPECT_EQ(s.GetKeyAtIndex(0).VarType(), Variant::TypeInteger);
    EXPECT_EQ(s.GetKeyAtIndex(0).IntegerValue(), 2);
    EXPECT_EQ(s.GetKeyAtIndex(1).VarType(), Variant::TypeDouble);
    EXPECT_EQ(s.GetKeyAtIndex(2).VarType(), Variant::TypeInteger);
}

TEST(ObjectSortTest, RefusesKeysOfAnotherTypeWithALogLine) {
    test::SyslogCapture log;
    ObjectSort s(ObjectSort::KeyInteger);
    // Text made of digits is still text: it is not parsed into a number, and the pair is dropped.
    // Only the last of the three is kept.
    s.AddObjWithKey("text", "12");
    s.AddObjWithKey("real", 1.5);
    s.AddObjWithKey("ok", 4);
    EXPECT_EQ(s.Count(), 1);
    // The first number filled in is the sorter's key type, the second that of the refused key: 8
    // for the text, 5 for the real.
    const QString expected = MC::FillMsg(MC::Msg_ObjectSort_ExpectedKeyTypeIsNotMatchForParamType(), "2", "8");
    EXPECT_TRUE(log.Contains(QStringLiteral("sender=ObjectSort,msg=") + expected)) << log.Lines().join('\n').toStdString();
    EXPECT_TRUE(log.Contains(MC::FillMsg(MC::Msg_ObjectSort_ExpectedKeyTypeIsNotMatchForParamType(), "2", "5")));

    ObjectSort texts(ObjectSort::KeyString);
    texts.AddObjWithKey("number", 1);
    EXPECT_EQ(texts.Count(), 0);
}

TEST(ObjectSortTest, EmptySorterAndPlacesOutOfRangeGiveNil) {
    ObjectSort s(ObjectSort::KeyString);
    s.Sort();
    EXPECT_EQ(s.Count(), 0);
    EXPECT_TRUE(s.GetObjAtIndex(0).IsNil());
    s.AddObjWithKey("a", "a");
    EXPECT_TRUE(s.GetObjAtIndex(-1).IsNil());
    EXPECT_TRUE(s.GetObjAtIndex(1).IsNil());
    EXPECT_TRUE(s.GetKeyAtIndex(1).IsNil());
    EXPECT_EQ(s.GetKeyAtIndex(0).StringValue(), QStringLiteral("a"));
}

TEST(ObjectSortTest, ManyKeysWithFewValuesSortStably) {
    // Labels: 0..7 over a few thousand items, the case the three-way
    // partition was made for.
    QRandomGenerator rng(42);
    const int n = 5000;
    std::vector<int> keys(n);
    for (int& k : keys) k = int(rng.bounded(8));
    ObjectSort s(ObjectSort::KeyInteger);
    for (int i = 0; i < n; ++i) s.AddObjWithKey(i, keys[size_t(i)]);
    s.Sort();
    // The reference result: indexes 0 to 4999, stably sorted by their keys. Each object in the
    // sorter is its own adding index, so two equal keys that swapped places would show as a
    // mismatch.
    std::vector<int> expected(n);
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    ASSERT_EQ(s.Count(), n);
    for (int i = 0; i < n; ++i) ASSERT_EQ(s.GetObjAtIndex(i).IntegerValue(), expected[size_t(i)]) << i;
}

TEST(ObjectSortTest, SortingAgainAfterAddingSortsTheWholeList) {
    ObjectSort s(ObjectSort::KeyInteger);
    s.AddObjWithKey("b", 2);
    s.AddObjWithKey("c", 3);
    s.Sort();
    // The smallest key arrives after a sort, so it has to move ahead of items already in order.
    s.AddObjWithKey("a", 1);
    s.Sort();
    EXPECT_EQ(Objects(s), (QStringList{"a", "b", "c"}));
}

} // namespace
} // namespace kavio
