/*
 * Counts the files below a folder and adds up their sizes in a background task. Start queues
 * CountAll, which walks the tree through DoCount and raises finished_ at the end. The totals and
 * flags are atomics shared between the task and its readers; Cancel sets a flag that the walk
 * tests at each item.
 */
#include "fileops/copymove/FileCounter.h"

#include "model/ModelBackground.h"
#include "tasks/Task.h"
#include "tasks/TaskMng.h"

#include <QtCore/QThread>

namespace kavio {

namespace {

std::shared_ptr<FileCounter> Queue(std::shared_ptr<FileCounter> counter, const std::shared_ptr<TCall>& task,
                                   std::shared_ptr<TaskMng> manager) {
    if (!manager) manager = ModelBackground::BackGround();
    manager->AddTask(task);
    return counter;
}

// The task holds the counter weakly: if it is dropped before the task starts, nothing is walked.
// Once started, the strong reference keeps it alive to the end.
std::function<void()> Walk(const std::shared_ptr<FileCounter>& counter, void (FileCounter::*walk)()) {
    return [weak = std::weak_ptr<FileCounter>(counter), walk] {
        if (auto strong = weak.lock()) ((*strong).*walk)();
    };
}

} // namespace

FileCounter::FileCounter(Private, const FolderItem& folder) : dir_(folder) {}

std::shared_ptr<FileCounter> FileCounter::Start(const FolderItem& folder, MivoCallbackRef onFinish,
                                                std::shared_ptr<TaskMng> manager) {
    auto counter = std::make_shared<FileCounter>(Private(), folder);
    auto task = std::make_shared<TCall>(Walk(counter, &FileCounter::CountAll), QString());
    // Set before the task is queued, since it could otherwise finish before the callback is in
    // place.
    if (onFinish) task->SetOnFinish(std::move(onFinish));
    return Queue(std::move(counter), task, std::move(manager));
}

std::shared_ptr<FileCounter> FileCounter::Start(const FolderItem& folder, std::function<void()> onFinish,
                                                std::shared_ptr<TaskMng> manager) {
    auto counter = std::make_shared<FileCounter>(Private(), folder);
    auto task = std::make_shared<TCall>(Walk(counter, &FileCounter::CountAll), QString());
    if (onFinish) task->SetOnFinish(std::move(onFinish));
    return Queue(std::move(counter), task, std::move(manager));
}

void FileCounter::Cancel() {
    // A finished count keeps its totals; a late cancel changes nothing.
    if (finished_.load(std::memory_order_acquire)) return;
    cancel_.store(true, std::memory_order_release);
    size_.store(0, std::memory_order_relaxed);
    count_.store(0, std::memory_order_relaxed);
}

void FileCounter::CountAll() {
    if (cancel_.load(std::memory_order_acquire) || dir_.IsNull() || !dir_.Exists()) return;
    DoCount(dir_);
    const bool cancelled = cancel_.load(std::memory_order_acquire);
    // Cleared again because the walk may have added a file after Cancel zeroed the totals.
    if (cancelled) {
        size_.store(0, std::memory_order_relaxed);
        count_.store(0, std::memory_order_relaxed);
    }
    cancel_.store(false, std::memory_order_relaxed);
    // Last: a reader that sees it sees the totals above.
    finished_.store(!cancelled, std::memory_order_release);
}

// Folders add nothing themselves: files of 10 and 20 bytes beside an empty sub-folder give a size
// of 30 and a count of 2.
void FileCounter::DoCount(const FolderItem& item) {
    if (cancel_.load(std::memory_order_acquire)) return;
    const FileStat stat = item.Stat();
    if (!stat.exists) return;
    if (!stat.isFolder) {
        size_.fetch_add(stat.length, std::memory_order_relaxed);
        count_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // Listing does not follow links: a link to a folder is a file here.
    for (const FolderItem& child : item.Children()) {
        DoCount(child);
        QThread::yieldCurrentThread();
    }
}

} // namespace kavio
