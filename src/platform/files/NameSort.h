// The one sort of listed entries by name (BasicFileInfo::NameComp order:
// the user's language ignoring case, ties broken by the exact bytes), with
// one collation key per name, for the listings of platform/files. Any thread
// (each thread has its own collator).
#pragma once

#include "platform/files/BasicFileInfo.h"

#include <QtCore/QCollatorSortKey>
#include <QtCore/QList>
#include <QtCore/QStringView>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace kavio::BasicFileInfo {

// NameComp order over names whose collation keys were made beforehand (one
// key per name, not one per comparison): by key; ties by the exact bytes,
// which `bytesLess()` compares (asked for ties only).
template <class BytesLess>
bool NameKeyLess(const QCollatorSortKey& keyA, const QCollatorSortKey& keyB, BytesLess bytesLess) {
    const int c = keyA.compare(keyB);
    if (c != 0) return c < 0;
    return bytesLess();
}

// NameCollator's order of names made of printable ASCII characters alone,
// without the collator: each character has its rank in the collator's order
// (a letter's two cases one rank) and names compare rank by rank, the
// shorter first on a common start. Made once from this thread's collator
// and checked against it on single characters and on pairs of letters,
// digits and punctuation; a language whose rules join letters (or ignore
// some) fails the check, and then there is no such order: nullptr.
class AsciiNameOrder {
public:
    static const AsciiNameOrder* Get();
    // Whether every byte is a printable ASCII character (space to tilde).
    static bool Covers(const char* bytes, size_t size) {
        for (size_t i = 0; i < size; ++i)
            if (uint8_t(bytes[i]) < 0x20 || uint8_t(bytes[i]) > 0x7e) return false;
        return true;
    }
    static bool Covers(QStringView text) {
        for (const QChar c : text)
            if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
        return true;
    }
    // <0, 0, >0 as NameCollator().compare would answer; both covered.
    template <class A, class B>
    int Compare(const A* a, size_t na, const B* b, size_t nb) const {
        const size_t n = na < nb ? na : nb;
        for (size_t i = 0; i < n; ++i) {
            const int d = int(rank_[uint8_t(a[i]) & 0x7f]) - int(rank_[uint8_t(b[i]) & 0x7f]);
            if (d != 0) return d;
        }
        return na < nb ? -1 : (na > nb ? 1 : 0);
    }
    int Compare(QStringView a, QStringView b) const {
        return Compare(a.utf16(), size_t(a.size()), b.utf16(), size_t(b.size()));
    }
    // The ranks of a covered name's characters, one byte each (never 0):
    // two such keys compare as their names do, byte by byte (memcmp), the
    // shorter first on a common start.
    void RankKey(const char* bytes, size_t size, uint8_t* key) const {
        for (size_t i = 0; i < size; ++i) key[i] = rank_[uint8_t(bytes[i]) & 0x7f];
    }

private:
    AsciiNameOrder() = default;
    static const AsciiNameOrder* Make();
    uint8_t rank_[128] = {};
};

// The entries in NameComp order; `item` gives an entry's FolderItem.
template <class T, class ItemOf>
QList<T> SortedByName(const QList<T>& entries, ItemOf item) {
    // Sort keys once per name: a folder can hold a hundred thousand items.
    struct Keyed {
        QCollatorSortKey key;
        int index;
    };
    QCollator& collator = NameCollator();
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(entries.size()));
    for (int i = 0; i < entries.size(); ++i) keyed.push_back({collator.sortKey(item(entries[i]).Name()), i});
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        return NameKeyLess(a.key, b.key,
                           [&] { return item(entries[a.index]).NameBytes() < item(entries[b.index]).NameBytes(); });
    });
    QList<T> out;
    out.reserve(entries.size());
    for (const Keyed& k : keyed) out.append(entries[k.index]);
    return out;
}

} // namespace kavio::BasicFileInfo
