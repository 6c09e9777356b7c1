// CopyProgress: the progress sink and cancel flag of the copy and move engine
// (CopyEngine). The engine counts items (files, links and folders) and bytes
// (of plain files) into it as it works; the progress window, a task or a test
// reads the counts from any other thread while the copy runs.
//
// Threads: the counters and the cancel flag are atomics; the current item sits
// behind a mutex. The engine calls the "engine side" members on the one thread
// that copies; Changed() and Note() run there too. Every reader member may be
// called from any thread at any time.
//
// Ownership: the caller owns the sink; it outlives every engine that uses it.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QString>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace kavio {

class CopyProgress {
public:
    CopyProgress() = default;
    virtual ~CopyProgress() = default;
    CopyProgress(const CopyProgress&) = delete;
    CopyProgress& operator=(const CopyProgress&) = delete;

    // --- any thread
    int64_t ItemsDone() const { return itemsDone_.load(std::memory_order_relaxed); }
    int64_t ItemsTotal() const { return itemsTotal_.load(std::memory_order_relaxed); }
    int64_t BytesDone() const { return bytesDone_.load(std::memory_order_relaxed); }
    int64_t BytesTotal() const { return bytesTotal_.load(std::memory_order_relaxed); }
    // The item being copied or moved now (nil before the first).
    FolderItem CurrentItem() const;
    // Asks the engine to stop: it stops between two items or two chunks of a
    // file, removes what it had begun and answers ECANCELED.
    void Cancel() { canceled_.store(true, std::memory_order_release); }
    bool IsCanceled() const { return canceled_.load(std::memory_order_acquire); }

    // --- engine side (the copying thread)
    void AddTotals(int64_t items, int64_t bytes);
    void BeginItem(const FolderItem& item);
    void AddBytes(int64_t bytes);
    void AddItemsDone(int64_t items);
    // Something the engine met and went on from: an attribute that the
    // target refused. The default hands it to FileNotes (the system log, or
    // the program's error log once that is registered).
    virtual void Note(const QString& message);

protected:
    // Called on the copying thread after every change of the counts or of
    // the current item: for a sink that wants to react at once.
    virtual void Changed() {}

private:
    std::atomic<int64_t> itemsDone_{0}, itemsTotal_{0}, bytesDone_{0}, bytesTotal_{0};
    std::atomic<bool> canceled_{false};
    mutable std::mutex mutex_;  // guards current_
    FolderItem current_;
};

} // namespace kavio
