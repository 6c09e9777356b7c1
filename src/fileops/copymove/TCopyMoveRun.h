// TCopyMoveRun: the run of one copy-and-move plan as a task, so that it works
// on a worker while the progress window shows it: the task's name is the
// operation ("Copy" or "Move" in the user's language), its status text the
// name of the item being copied or moved, its percentage the bytes (or items)
// done. Cancelling the task (the window's Stop) stops the copy between two
// items or two chunks of a file; the run then answers 999.
//
// RunOnOwnManager runs a plan that way and waits for it on the main thread in
// an event loop that keeps painting and running timers; it answers the run's
// code (999 when the task was stopped before it ran).
//
// Threads: made on the main thread, run on the manager's worker; the progress
// sink is fed on the worker and read by the window on the main thread. The
// executor is not touched by the main thread while the task runs.
#pragma once

#include "runtime/files/CopyProgress.h"
#include "tasks/Task.h"

#include <atomic>

namespace kavio {

class CopyMoveExecutor;

class TCopyMoveRun : public Task {
public:
    // The executor must outlive the task's run.
    explicit TCopyMoveRun(CopyMoveExecutor& executor);

    QString FullTypeName() const override { return QStringLiteral("TCopyMoveRun"); }
    // The run's file-manager code; 999 while it has not run.
    int Result() const { return result_.load(std::memory_order_acquire); }

    // Main thread: runs the plan on a manager of its own and waits for it.
    static int RunOnOwnManager(CopyMoveExecutor& executor);

protected:
    Variant RunTask(const Variant& param) override;
    void TaskCanceled() override { progress_.Cancel(); }

private:
    class Sink : public CopyProgress {
    public:
        explicit Sink(TCopyMoveRun& task) : task_(task) {}

    protected:
        void Changed() override;

    private:
        TCopyMoveRun& task_;
        FolderItem shown_;
    };

    CopyMoveExecutor& executor_;
    Sink progress_{*this};
    std::atomic<int> result_;
};

} // namespace kavio
