// FileCounter: adds up, in the background, the bytes and the number of files
// inside one folder, for the collision dialog. The walk runs as one TCall on
// the application's shared background manager (ModelBackground::BackGround),
// and the finish callback runs on the main thread after every walk, whether
// it completed, was cancelled, found the folder gone or failed: IsFinished
// tells them apart (true only after a complete, uncancelled walk).
//
// Every file counts, dot files included; folders count nothing themselves.
// A link counts as one file of its own length and is never entered.
//
// Threads: the walk writes the totals on the worker; the accessors and Cancel
// run on any thread. The totals are atomics and IsFinished is written last
// (release), so a reader that sees it true sees the final totals.
// Ownership: whoever made the counter owns it (shared); the task holds it
// weakly, so a counter dropped before its walk starts is never walked, and
// the finish callback still runs.
#pragma once

#include "core/threads/MivoCallback.h"
#include "runtime/FolderItem.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace kavio {

class TaskMng;

class FileCounter : public std::enable_shared_from_this<FileCounter> {
    struct Private {};

public:
    // Makes the counter and queues its walk at once on `manager` (null: the
    // application's background manager). onFinish may be empty.
    static std::shared_ptr<FileCounter> Start(const FolderItem& folder, MivoCallbackRef onFinish,
                                              std::shared_ptr<TaskMng> manager = nullptr);
    static std::shared_ptr<FileCounter> Start(const FolderItem& folder, std::function<void()> onFinish,
                                              std::shared_ptr<TaskMng> manager = nullptr);

    FileCounter(Private, const FolderItem& folder);

    int64_t GetTotalSize() const { return size_.load(std::memory_order_relaxed); }
    int64_t GetTotalCount() const { return count_.load(std::memory_order_relaxed); }
    bool IsFinished() const { return finished_.load(std::memory_order_acquire); }
    // Stops a count that has not finished: totals back to 0, never finished.
    void Cancel();

private:
    void CountAll();
    void DoCount(const FolderItem& item);

    const FolderItem dir_;
    std::atomic<int64_t> size_{0};
    std::atomic<int64_t> count_{0};
    std::atomic<bool> finished_{false};
    std::atomic<bool> cancel_{false};
};

} // namespace kavio
