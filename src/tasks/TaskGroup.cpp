/*
 * Runs a queue of member tasks inside one task. RunTask takes the front member, runs it without
 * the list lock and removes it only afterwards, so cancel, stop, progress, status and icon
 * requests from other threads reach it through Current. A run that ends early leaves its remaining
 * members listed until Finish drops them.
 */
#include "tasks/TaskGroup.h"

#include <algorithm>

namespace kavio {

TaskGroup::TaskGroup() = default;

void TaskGroup::AddTaskToGroup(const TaskRef& task) {
    if (!task || IsRunning()) return;
    {
        std::lock_guard lock(listMutex_);
        if (IsRunning()) return;
        tList_.push_back(task);
    }
    SetTaskPriority(std::max(TaskPriority(), task->TaskPriority()));
    if (task->Visible()) tCount_.fetch_add(1, std::memory_order_relaxed);
}

std::vector<TaskRef> TaskGroup::Members() const {
    std::lock_guard lock(listMutex_);
    return std::vector<TaskRef>(tList_.begin(), tList_.end());
}

TaskRef TaskGroup::Current() const {
    std::lock_guard lock(listMutex_);
    return tList_.empty() ? nullptr : tList_.front();
}

Variant TaskGroup::RunTask(const Variant& param) {
    // A group run again after a failure starts clean, unless it was cancelled.
    if (!IsCanceled()) {
        SetErrorCode(ErrorNone);
        SetHasError(false);
    }
    {
        std::lock_guard lock(listMutex_);
        // Later names are built from this copy because SetTaskName overwrites the group's own:
        // with group G, member B after A shows as G:B, not G:A:B.
        groupTaskName_ = TaskName();
    }
    tNum_.store(0, std::memory_order_relaxed);
    // Set after tNum_ is reset: a GetProgress that sees this flag also sees the reset.
    isRunning_.store(true, std::memory_order_release);
    // Every way out of the run ends it, so the group can be filled again.
    struct EndRun {
        std::atomic<bool>& flag;
        ~EndRun() { flag.store(false, std::memory_order_release); }
    } endRun{isRunning_};

    Variant carried = param;
    for (;;) {
        TaskRef member = Current();
        if (!member) break;
        if (member->Visible()) {
            tNum_.fetch_add(1, std::memory_order_relaxed);
            QString groupName;
            {
                std::lock_guard lock(listMutex_);
                groupName = groupTaskName_;
            }
            SetTaskName(groupName + QLatin1Char(':') + member->TaskName());
        }
        // A member cancelled before its turn (through the group or on its own)
        // is not run: it fails the group as a cancellation.
        if (IsCanceled() || member->IsCanceled()) {
            SetErrorCode(ErrorCanceled);
            SetHasError(true);
            return Variant();
        }
        const bool batch = goesOnPastFailures_.load(std::memory_order_relaxed);
        carried = member->Run(batch ? param : carried);
        // In a batch, a plain failure falls through to the removal below; a cancellation still
        // ends the group.
        if (member->HasError() && !(batch && !member->IsCanceled() && member->ErrorCode() != ErrorCanceled)) {
            SetErrorCode(member->ErrorCode());
            SetHasError(true);
            return Variant();
        }
        std::lock_guard lock(listMutex_);
        // The list was unlocked during the run, so the front is compared again before it is
        // removed.
        if (!tList_.empty() && tList_.front() == member) tList_.pop_front();
    }
    return carried;
}

void TaskGroup::TaskCanceled() {
    // Only the current member is told; RunTask's own cancel check keeps the later ones from
    // starting.
    if (TaskRef member = Current()) member->ReqCancel();
}

bool TaskGroup::TaskStopped() {
    TaskRef member = Current();
    return member ? member->ReqStop() : false;
}

void TaskGroup::Finish() {
    // Declared outside the lock so that members released here are destroyed without listMutex_
    // held.
    std::deque<TaskRef> dropped;
    {
        std::lock_guard lock(listMutex_);
        dropped.swap(tList_);
    }
    tCount_.store(0, std::memory_order_relaxed);
    Task::Finish();
}

int TaskGroup::GetProgress() const {
    if (!IsRunning()) return 0;
    TaskRef member = Current();
    if (!member) return 100;
    const int p = member->GetProgress();
    const int count = tCount_.load(std::memory_order_relaxed);
    if (count <= 0) return std::clamp(p, 0, 100);
    const int num = tNum_.load(std::memory_order_relaxed);
    // With 4 visible members, the second at 50: 12.5 + 25 gives 37. Before a visible member
    // starts, num is 0 and the negative share is clamped to 0.
    const double value = double(p) / count + double(num - 1) / count * 100.0;
    return std::clamp(int(value), 0, 100);
}

QString TaskGroup::GetStates() const {
    TaskRef member = Current();
    return member ? member->GetStates() : QString();
}

QImage TaskGroup::GetIcon() const {
    TaskRef member = Current();
    return member ? member->GetIcon() : Task::GetIcon();
}

} // namespace kavio
