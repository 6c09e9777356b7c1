// The one sort of listed entries by name (BasicFileInfo::NameComp order:
// the user's language ignoring case, ties broken by the exact bytes), with
// one collation key per name, for the listings of platform/files. Any thread
// (each thread has its own collator).
#pragma once

#include "platform/files/BasicFileInfo.h"

#include <QtCore/QCollatorSortKey>
#include <QtCore/QList>
#include <algorithm>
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
