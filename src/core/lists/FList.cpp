/*
 * AddFile and Update apply the same IsUsable test, while AddSeenFile checks for nil alone.
 */
#include "core/lists/FList.h"

namespace kavio {

FList::FList(const FolderItem& item) { AddFile(item); }

bool FList::IsUsable(const FolderItem& item) { return !item.IsNull() && item.Exists(); }

void FList::AddFile(const FolderItem& item) {
    if (IsUsable(item)) items_.append(item);
}

void FList::AddSeenFile(const FolderItem& item) {
    if (!item.IsNull()) items_.append(item);
}

void FList::Update() {
    // Runs backwards because a removal shifts later items down; going upwards would skip the item
    // after each one removed.
    for (int i = Count() - 1; i >= 0; --i) {
        if (!IsUsable(items_[i])) RemoveFileAtIndex(i);
    }
}

FolderItem FList::GetFileAtIndex(int index) const {
    if (index < 0 || index >= Count()) return FolderItem();
    return items_[index];
}

void FList::RemoveFileAtIndex(int index) {
    if (index < 0 || index >= Count()) return;
    items_.removeAt(index);
}

} // namespace kavio
