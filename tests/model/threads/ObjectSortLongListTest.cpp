// A sorter given a long list sorts on several threads: the order must be the
// one a single thread gives, ties and NaN included.
#include "model/ObjectSort.h"
#include "platform/files/BasicFileInfo.h"

#include <QtCore/QCollator>
#include <QtCore/QRandomGenerator>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace kavio {
namespace {

// Fills an ObjectSort with thousands of generated keys and compares its order with the one
// std::stable_sort gives the same keys in the test. Each object added is the index of its key, so
// what SortedPlaces reads back after sorting is a list of indices, in which two swapped ties show
// although their keys are equal. The generators have fixed seeds, so a failure comes again with
// the same data.
std::vector<int> SortedPlaces(ObjectSort& sorter) {
    sorter.Sort();
    std::vector<int> places;
    for (int i = 0; i < sorter.Count(); ++i) places.push_back(int(sorter.GetObjAtIndex(i).IntegerValue()));
    return places;
}

TEST(ObjectSortLongList, NumbersSortAsOnOneThreadWithNaNLastAndTiesInOrder) {
    QRandomGenerator rng(3);
    const int n = 20000;
    std::vector<double> keys(static_cast<size_t>(n));
    // About one key in ten is NaN; the rest take 300 values from 0 to 74.75 in steps of 0.25, so
    // about 60 objects share each value and ties are plentiful.
    for (double& k : keys)
        k = rng.bounded(10) == 0 ? std::numeric_limits<double>::quiet_NaN() : double(rng.bounded(300)) / 4;
    ObjectSort sorter(ObjectSort::KeyDouble);
    for (int i = 0; i < n; ++i) sorter.AddObjWithKey(i, keys[size_t(i)]);

    std::vector<int> expected(static_cast<size_t>(n));
    std::iota(expected.begin(), expected.end(), 0);
    // NaN compares false with everything, so x < y alone would be no valid ordering for the sort.
    // Here NaNs are ties among themselves and come after every number: (2, NaN) gives true, (NaN,
    // 2) and (NaN, NaN) give false.
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        const double x = keys[size_t(a)], y = keys[size_t(b)];
        if (std::isnan(x) || std::isnan(y)) return !std::isnan(x) && std::isnan(y);
        return x < y;
    });
    EXPECT_EQ(SortedPlaces(sorter), expected);
}

TEST(ObjectSortLongList, TextsSortAsOnOneThreadIgnoringCase) {
    QRandomGenerator rng(5);
    const int n = 12000;
    std::vector<QString> keys;
    for (int i = 0; i < n; ++i) {
        QString name = QStringLiteral("img_%1.JPG").arg(rng.bounded(3000));
        if (rng.bounded(2)) name = name.toUpper();
        keys.push_back(name);
    }
    // Listed in order already (the common re-sort), then scrambled.
    for (bool inOrder : {true, false}) {
        SCOPED_TRACE(inOrder);
        std::vector<int> expected(static_cast<size_t>(n));
        std::iota(expected.begin(), expected.end(), 0);
        QCollator& collator = BasicFileInfo::NameCollator();
        std::stable_sort(expected.begin(), expected.end(),
                         [&](int a, int b) { return collator.compare(keys[size_t(a)], keys[size_t(b)]) < 0; });
        // The order of adding changes between the rounds, but each object stays the index into
        // keys, so both results can be compared with indices.
        std::vector<int> added = expected;
        if (!inOrder) std::reverse(added.begin(), added.end());
        ObjectSort sorter(ObjectSort::KeyString);
        for (int i : added) sorter.AddObjWithKey(i, keys[size_t(i)]);
        if (!inOrder) {
            // Reversed input: ties come out in reverse of the order above.
            std::stable_sort(added.begin(), added.end(),
                             [&](int a, int b) { return collator.compare(keys[size_t(a)], keys[size_t(b)]) < 0; });
            expected = added;
        }
        EXPECT_EQ(SortedPlaces(sorter), expected);
    }
}

} // namespace
} // namespace kavio
