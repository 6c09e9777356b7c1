// TaskWaitRun: starts a piece of work once after a delay unless stopped
// first: posts a task to a manager, or runs the task itself on the main
// thread, or runs a callback on the main thread. The caller may drop the
// object: it keeps itself alive until it has fired or been stopped. A caller
// that wants to stop a pending run keeps a reference and calls Stop.
//
// Made, stopped and fired on the main thread.
#pragma once

#include "tasks/Task.h"
#include "tasks/TaskMng.h"

#include <QtCore/QPointer>
#include <functional>
#include <memory>

class QTimer;

namespace kavio {

class TaskWaitRun : public std::enable_shared_from_this<TaskWaitRun> {
    struct Private {};

public:
    // After `seconds` (cut to whole milliseconds), posts `task` to `manager`,
    // or runs it directly on the main thread when there is no manager.
    static std::shared_ptr<TaskWaitRun> Create(double seconds, TaskRef task, std::shared_ptr<TaskMng> manager);
    // After `seconds`, runs `callback` on the main thread (as an unnamed TCall).
    static std::shared_ptr<TaskWaitRun> Create(double seconds, std::function<void()> callback);
    static std::shared_ptr<TaskWaitRun> Create(double seconds, MivoCallbackRef callback);

    TaskWaitRun(Private, double seconds, TaskRef task, std::shared_ptr<TaskMng> manager);
    ~TaskWaitRun();
    TaskWaitRun(const TaskWaitRun&) = delete;
    TaskWaitRun& operator=(const TaskWaitRun&) = delete;

    // Cancels a pending run; after the timer has fired (also from inside the
    // run) it does nothing. Stopping twice is harmless.
    void Stop();

    // The delay in milliseconds.
    int Period() const { return period_; }
    // True until the run has started or the object was stopped.
    bool IsPending() const { return task_ != nullptr; }
    bool IsEnableToStop() const { return isEnableToStop_; }

private:
    void Start();
    void Action();

    const int period_;
    QTimer* timer_ = nullptr;
    TaskRef task_;
    std::shared_ptr<TaskMng> manager_;
    std::shared_ptr<TaskWaitRun> lock_; // the object itself while pending
    bool isEnableToStop_ = true;
};

} // namespace kavio
