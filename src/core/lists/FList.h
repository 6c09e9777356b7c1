// FList: an ordered list of file items that refuses any item that is not
// usable (nil, or not existing) when it is added. Insertion order is kept,
// duplicates are allowed, indexes run from 0 to Count() - 1; an index outside
// that range reads nil and removes nothing. An item may stop existing after
// it was added: Update() drops such items.
//
// Not thread-safe: a list belongs to one thread at a time.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QList>
#include <memory>

namespace kavio {

class FList {
public:
    FList() = default;
    // A list holding the item when it is usable.
    explicit FList(const FolderItem& item);

    // Appends the item; a nil or missing item is dropped silently.
    void AddFile(const FolderItem& item);
    // Appends an item the caller has seen existing (what the model last
    // saw), asking the file system nothing; a nil item is dropped.
    void AddSeenFile(const FolderItem& item);
    int Count() const { return int(items_.size()); }
    // Removes every item that is no longer usable.
    void Update();
    FolderItem GetFileAtIndex(int index) const;
    void RemoveFileAtIndex(int index);
    // A new list with the items in order.
    QList<FolderItem> GetFiles() const { return items_; }

    // The usability check every addition passes: false for nil and for an
    // item that does not exist (a link that leads nowhere exists as a link).
    static bool IsUsable(const FolderItem& item);

private:
    QList<FolderItem> items_;
};

using FListRef = std::shared_ptr<FList>;

} // namespace kavio
