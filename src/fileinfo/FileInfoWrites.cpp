/*
 * Runs the disk writes of an information window on a detached worker thread that exists only while
 * its owner has work. Comment, ExtensionVisible and Rename build a Write and pass it to Queue,
 * which appends it to the shared State and starts a worker when none runs; RunWaiting takes the
 * writes from the front and hands each to RunWrite. Answers travel back through
 * MainThreadCallbackExecutor. The State's mutex guards its fields, and the worker holds the State
 * by shared_ptr, so the queue outlives the FileInfoWrites that made it.
 */
#include "fileinfo/FileInfoWrites.h"

#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/BasicFileInfoExtension.h"
#include "platform/files/FileAction.h"
#include "tasks/AppQuitLocker.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace kavio {

namespace {

// Shared by all States: Queue adds one for each write it appends, and RunWaiting takes it back
// after the write has run.
std::atomic<int> waitingWrites{0};

enum class WriteKind { kComment, kExtension, kRename };

struct Write {
    WriteKind kind = WriteKind::kComment;
    FolderItem item;
    QString text; // the comment, or the new name
    bool visible = true;
    // On the worker, once written: hands the answer to the main thread.
    std::function<void(int code, const FolderItem& renamed)> answer;
};

} // namespace

struct FileInfoWrites::State {
    std::mutex mutex;
    std::deque<Write> waiting;
    // True from the moment Queue decides to start a worker until that worker finds the queue
    // empty. Both changes are made under the mutex, so a State has at most one worker.
    bool running = false;
    std::shared_ptr<AppQuitLocker> quitLock;
    // The renames made whose answers have not reached the main thread: a
    // write asked for the old name meanwhile goes to the new one.
    std::vector<std::pair<FolderItem, FolderItem>> moved;
};

namespace {

// Runs one write; raises nothing.
void RunWrite(FileInfoWrites::State& state, Write& write) {
    int code = 0;
    FolderItem renamed;
    try {
        switch (write.kind) {
        case WriteKind::kComment:
            // Compared exactly: a change of letter case is the user's too.
            if (BasicFileInfo::FInfo_GetFileComment(write.item) != write.text)
                code = BasicFileInfo::FInfo_SetFileComment(write.item, write.text) ? 0 : 1;
            break;
        case WriteKind::kExtension:
            code = BasicFileInfo::FInfo_SetExtensionVisible(write.item, write.visible) ? 0 : 1;
            break;
        case WriteKind::kRename:
            code = FileAction::SetFileNameWithUI(write.item, write.text, &renamed);
            if (code == FileAction::Done && !renamed.IsNull()) {
                // One locked step for both: a write queued before it is corrected in the queue,
                // one queued after it is corrected by Queue through moved.
                const std::lock_guard lock(state.mutex);
                for (Write& later : state.waiting)
                    if (later.item == write.item) later.item = renamed;
                state.moved.emplace_back(write.item, renamed);
            }
            break;
        }
    } catch (...) {
        // The answer still goes out after an exception, with this code and the null item, so the
        // asker is not left waiting.
        code = FileAction::Caught;
        renamed = FolderItem();
    }
    if (write.answer) write.answer(code, renamed);
}

void RunWaiting(const std::shared_ptr<FileInfoWrites::State>& state) {
    for (;;) {
        Write write;
        {
            // The emptiness test and the clearing of running share one lock. Were they apart,
            // Queue could append a write in between, see running still true and start no worker,
            // and the write would stay behind.
            const std::lock_guard lock(state->mutex);
            if (state->waiting.empty()) {
                state->running = false;
                state->quitLock.reset();
                return;
            }
            write = std::move(state->waiting.front());
            state->waiting.pop_front();
        }
        // Runs without the lock, so that Queue and Busy on the main thread do not wait for a slow
        // disk.
        RunWrite(*state, write);
        waitingWrites.fetch_sub(1, std::memory_order_acq_rel);
    }
}

void Queue(const std::shared_ptr<FileInfoWrites::State>& state, Write write) {
    {
        const std::lock_guard lock(state->mutex);
        // Goes through the whole list without stopping, so that chained renames are followed: with
        // A to B and then B to C, a write for A becomes B and ends at C.
        for (const auto& [from, to] : state->moved)
            if (write.item == from) write.item = to;
        if (write.kind == WriteKind::kComment) {
            for (Write& waiting : state->waiting) {
                if (waiting.kind == WriteKind::kComment && waiting.item == write.item) {
                    // The waiting write keeps its place in the order and is not counted again;
                    // only its text changes.
                    waiting.text = write.text;
                    return;
                }
            }
        }
        // Counted before the worker can take the write, so the count never drops below zero.
        waitingWrites.fetch_add(1, std::memory_order_acq_rel);
        state->waiting.push_back(std::move(write));
        if (state->running) return;
        state->running = true;
        if (!state->quitLock) state->quitLock = AppQuitLocker::Create();
    }
    StartDetachedBackgroundThread("kavio-info-write", [state] { RunWaiting(state); });
}

} // namespace

FileInfoWrites::FileInfoWrites() : state_(std::make_shared<State>()) {}

FileInfoWrites::~FileInfoWrites() = default;

void FileInfoWrites::Comment(const FolderItem& item, const QString& text) {
    if (item.IsNull()) return;
    Write write;
    write.kind = WriteKind::kComment;
    write.item = item;
    write.text = text;
    Queue(state_, std::move(write));
}

void FileInfoWrites::ExtensionVisible(const FolderItem& item, bool visible, std::function<void(bool written)> then) {
    Write write;
    write.kind = WriteKind::kExtension;
    write.item = item;
    write.visible = visible;
    // Tested on the main thread, where the owner is also destroyed, so the owner cannot vanish
    // between the test and the call of then.
    const std::weak_ptr<bool> alive = alive_;
    write.answer = [alive, then = std::move(then)](int code, const FolderItem&) {
        MainThreadCallbackExecutor::Post([alive, then, code] {
            if (alive.lock() && then) then(code == 0);
        });
    };
    Queue(state_, std::move(write));
}

void FileInfoWrites::Rename(const FolderItem& item, const QString& name,
                            std::function<void(int code, const FolderItem& renamed)> then) {
    Write write;
    write.kind = WriteKind::kRename;
    write.item = item;
    write.text = name;
    const std::weak_ptr<bool> alive = alive_;
    // Weak because the answer is stored in a Write inside this same State; a shared_ptr here would
    // make the State own itself while the write waits.
    const std::weak_ptr<State> weakState = state_;
    write.answer = [alive, weakState, item, then = std::move(then)](int code, const FolderItem& renamed) {
        MainThreadCallbackExecutor::Post([alive, weakState, item, then, code, renamed] {
            // The owner knows the new name from here on.
            if (const std::shared_ptr<State> state = weakState.lock()) {
                const std::lock_guard lock(state->mutex);
                std::erase_if(state->moved, [&](const auto& move) { return move.first == item; });
            }
            if (alive.lock() && then) then(code, renamed);
        });
    };
    Queue(state_, std::move(write));
}

bool FileInfoWrites::Busy() const {
    const std::lock_guard lock(state_->mutex);
    // While the last write is being made the queue is already empty, and only running tells that
    // work is left.
    return state_->running || !state_->waiting.empty();
}

int FileInfoWrites::Waiting() { return waitingWrites.load(std::memory_order_acquire); }

} // namespace kavio
