/*
 * Updates the sink's counts and current item, calling the Changed() hook after each update;
 * messages bypass the hook and go to FileNotes.
 */
#include "runtime/files/CopyProgress.h"

#include "runtime/files/FileNotes.h"

namespace kavio {

FolderItem CopyProgress::CurrentItem() const {
    std::lock_guard lock(mutex_);
    return current_;
}

void CopyProgress::AddTotals(int64_t items, int64_t bytes) {
    itemsTotal_.fetch_add(items, std::memory_order_relaxed);
    bytesTotal_.fetch_add(bytes, std::memory_order_relaxed);
    Changed();
}

void CopyProgress::BeginItem(const FolderItem& item) {
    {
        // The lock ends before Changed() runs, so an override may call CurrentItem() without
        // deadlocking on this non-recursive mutex.
        std::lock_guard lock(mutex_);
        current_ = item;
    }
    Changed();
}

void CopyProgress::AddBytes(int64_t bytes) {
    bytesDone_.fetch_add(bytes, std::memory_order_relaxed);
    Changed();
}

void CopyProgress::AddItemsDone(int64_t items) {
    itemsDone_.fetch_add(items, std::memory_order_relaxed);
    Changed();
}

void CopyProgress::Note(const QString& message) { FileNotes::Note(QStringLiteral("CopyEngine"), message); }

} // namespace kavio
