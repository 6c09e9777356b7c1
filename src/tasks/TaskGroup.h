// TaskGroup: member tasks run one after another, in the order they were added,
// on the thread that runs the group, as one job. Each member's result is the
// next member's parameter and the group's result is the last one's. The group
// stops at the first member that ends with an error (or is cancelled) and
// takes over its error code. A batch (SetGoesOnPastFailures) instead goes on
// past a member that failed: each member then gets the group's own
// parameter, and only a cancelled member (or a cancel of the group) stops
// it; the members tell their own failures. For the progress window the group shows its
// current member: that member's status and icon, "group:member" as its name
// and a progress value spanning all visible members.
//
// Members are added before the group is posted; AddTaskToGroup refuses them
// while the group runs. After a run, failed or not, the group is empty and can
// be filled and run again.
#pragma once

#include "tasks/Task.h"

#include <deque>
#include <mutex>

namespace kavio {

class TaskGroup : public Task {
public:
    TaskGroup();

    QString FullTypeName() const override { return QStringLiteral("TaskGroup"); }

    // Whether a member's failure (not a cancel) lets the next member run.
    // Set before the group is posted.
    void SetGoesOnPastFailures(bool goesOn) { goesOnPastFailures_.store(goesOn, std::memory_order_relaxed); }

    // Appends a member (ignored while the group runs, or for nullptr); the
    // group's priority becomes the larger of its own and the member's.
    void AddTaskToGroup(const TaskRef& task);

    // 0 while not running; while running, the share of the visible members
    // done, the current one counted by its own progress. Without visible
    // members the current member's progress.
    int GetProgress() const override;
    QString GetStates() const override;
    QImage GetIcon() const override;

    // The members not yet completed, the current one first.
    std::vector<TaskRef> Members() const;
    bool IsRunning() const { return isRunning_.load(std::memory_order_acquire); }

protected:
    Variant RunTask(const Variant& param) override;
    void TaskCanceled() override;
    bool TaskStopped() override;
    // Drops the members still listed (they are neither run nor finished).
    void Finish() override;

private:
    TaskRef Current() const;

    mutable std::mutex listMutex_; // guards tList_ and groupTaskName_
    std::deque<TaskRef> tList_;
    QString groupTaskName_;
    std::atomic<int> tCount_{0}; // visible members added
    std::atomic<int> tNum_{1};   // visible members started in this run
    std::atomic<bool> isRunning_{false};
    std::atomic<bool> goesOnPastFailures_{false};
};

} // namespace kavio
