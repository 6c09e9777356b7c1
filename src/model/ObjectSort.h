// ObjectSort: puts objects in ascending order of a parallel list of keys that
// all share one variant type. The folder model makes one sorter per sort of a
// folder; the sorter itself knows nothing of files.
//
// Keys of the integer and real types compare by numeric value, text keys by
// the language's collation ignoring letter case (the order of folder
// listings), other kinds as the variant compares them. Each key's comparison
// form is made once, when it is added, so a sort of a hundred thousand items
// makes no per-comparison conversions (texts compare directly: the
// collator's comparison costs less than a sort key per text). The sort is
// stable: pairs with equal keys keep the order in which they were added.
// Descending listings are made by the caller, which reads the ascending
// result backwards.
//
// One thread uses a sorter at a time; a sort of a long list spreads its
// comparisons over a few threads of its own (same result as one thread).
#pragma once

#include "runtime/Variant.h"

#include <QtCore/QString>
#include <cstdint>
#include <vector>

namespace kavio {

class ObjectSort {
public:
    // Type codes of the keys a sorter takes. Our integers are 64 bits wide, so
    // a sorter for 64-bit integers (3) takes every integer key.
    static constexpr int KeyInteger = Variant::TypeInteger; // 2
    static constexpr int KeyInt64 = 3;
    static constexpr int KeyDouble = Variant::TypeDouble;   // 5
    static constexpr int KeyString = Variant::TypeString;   // 8

    explicit ObjectSort(int varTypeOfKey);
    ~ObjectSort();

    // Room for this many pairs (a sort of a big folder knows its size).
    void Reserve(size_t count);
    // Appends the pair when the key's type is the sorter's, or when the sorter
    // is for reals and the key an integer. Otherwise logs the mismatch under
    // "ObjectSort" and leaves the pair out.
    void AddObjWithKey(Variant obj, Variant key);
    // Sorts every pair ascending, stably, and writes the time taken to the
    // developer log under "ObjectSort".
    void Sort();

    int Count() const { return int(order_.size()); }
    // The object or the key (as it was added) at a 0-based place; Nil out of
    // range.
    Variant GetObjAtIndex(int index) const;
    Variant GetKeyAtIndex(int index) const;
    int VarTypeOfKey() const { return varTypeOfKey_; }

    // What Sort() does, for callers that hold their keys in plain arrays (a
    // folder's sort of a hundred thousand items): puts `places`, indexes
    // into the keys, in the ascending, stable order of their numbers (NaN
    // last) or texts, and logs the time taken likewise.
    static void SortPlacesByNumber(std::vector<uint32_t>& places, const std::vector<double>& numbers);
    static void SortPlacesByText(std::vector<uint32_t>& places, const std::vector<QString>& texts);

    // Three-way comparison of two texts in the sorter's text order.
    static int CompareText(const QString& a, const QString& b);

private:
    enum class Form { Number, Text, Other };
    // Whether the sorter takes a key of this type; logs a refusal.
    bool Accepts(const Variant& key) const;

    const int varTypeOfKey_;
    const Form form_;
    // The pairs in the order they were added, and the comparison form of
    // each key in the one array its form uses.
    std::vector<Variant> objs_;
    std::vector<Variant> keys_;
    std::vector<double> numbers_;
    std::vector<QString> texts_;
    // The places of the pairs in their current order: sorting moves these
    // only, never the pairs themselves.
    std::vector<uint32_t> order_;
};

} // namespace kavio
