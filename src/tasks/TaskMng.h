// TaskMng: runs background work. A manager owns a priority queue of tasks
// (TaskList), a fixed pool of worker threads sharing it, a polling timer on the
// main thread and, when asked for, the progress window. Callers hand it tasks
// with AddTask or AddTasks and forget them; each task runs once on one worker.
//
// Life cycle. A manager is idle (no timer) or active. The first post makes the
// timer (and, the first time, the workers) and holds the manager alive, so a
// caller may make a manager, post to it and drop it. Every post starts the
// first worker; the timer's update (100 ms after activation, then every
// 500 ms, and at every post) starts further workers while tasks wait, shows the
// progress window once the manager has been active for more than two seconds,
// and closes the manager (timer and window gone, hold released) when no worker
// runs and nothing is queued. The next post starts a new active period.
//
// Workers never wait for work: a worker that finds the queue empty ends its
// run and is started again when work arrives. A worker runs every task with a
// Nil parameter: one task's result is never handed to an unrelated next task
// (chaining results is TaskGroup's job). A task's failure, exceptions
// included, ends that task only; the worker goes on. A finished task is
// released on the main thread.
//
// Threads. AddTask, AddTasks, CancelAllTask, TaskCount, IsRunning,
// RunningThreadCount and GetCrTask may be called from any thread; the timer,
// Update, UpdateViewer and the window belong to the main thread (Update called
// elsewhere is handed to it). Shared state is guarded: the queue by its lock,
// each worker's state by the worker's mutex, the active period by the
// manager's.
//
// Program end. When the QApplication goes (before static objects are
// destroyed) every manager still alive stops: its queue is dropped, its
// current tasks are asked to cancel, its workers are joined and its window
// closes; work posted after that is dropped. Hand-overs to the main thread are
// refused from then on, so a worker waiting on one is freed.
//
// Typical uses:
//   auto loader = TaskMng::Create(8, 1);               // thumbnail loader
//   auto background = TaskMng::Create(1, 5);           // with progress window
//   background->SetShouldShowTaskViewer(true);
//   background->AddTask(task);
#pragma once

#include "runtime/Clock.h"
#include "tasks/BlockingList.h"
#include "tasks/Task.h"

#include <QtCore/QPointer>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QTimer;

namespace kavio {

class WinTaskViewer;
class TaskMng;

// One worker of a manager: a thread started for a run through the queue that
// ends when the queue is empty.
class TaskThread : public std::enable_shared_from_this<TaskThread> {
public:
    TaskThread(std::shared_ptr<TaskList> tasks, int priority);
    ~TaskThread();
    TaskThread(const TaskThread&) = delete;
    TaskThread& operator=(const TaskThread&) = delete;

    // Starts a run unless one is going on; true when it started one.
    bool Start();
    bool IsRunning() const { return running_.load(std::memory_order_acquire); }
    // The task this worker has taken and not yet finished with.
    TaskRef GetCrTask() const;
    // Waits for the current run to end (never from the worker itself).
    void Join();
    // Join, waiting no later than `until`: a run still going then (its task
    // held by a disk that does not answer) is let go on its own, this worker
    // kept alive for it. False when it was let go.
    bool JoinBy(std::chrono::steady_clock::time_point until);
    // Releases the tasks this worker has run (main thread).
    void ClearDisposedTasks();
    // Number of tasks run and not yet released (for tests).
    int DisposedCount() const;

private:
    void Body();

    const std::shared_ptr<TaskList> tasks_;
    const int priority_;

    mutable std::mutex mutex_; // guards the members below and starting a run
    std::atomic<bool> running_{false};
    std::thread thread_;
    TaskRef crTask_;
    std::vector<TaskRef> tasksToBeDisposed_;
};

class TaskMng : public std::enable_shared_from_this<TaskMng> {
    struct Private {};

public:
    // Priority of a manager whose work the user waits for (the picture asked
    // for, a save, an edit): its workers keep the main thread's level.
    static constexpr int kUserWaits = 6;

    // threadCount workers (at least 1) at the given thread priority (5
    // normal). Up to normal, every worker runs as background work, below the
    // main thread (BackgroundThread), lower priorities no further below;
    // above normal (kUserWaits) the workers keep the main thread's level,
    // and a post from a background thread has the main thread start the
    // worker. The clock decides when the progress window may open.
    static std::shared_ptr<TaskMng> Create(int threadCount = 1, int priority = 5, ClockFn clock = SystemClock());
    TaskMng(Private, int threadCount, int priority, ClockFn clock);
    ~TaskMng();
    TaskMng(const TaskMng&) = delete;
    TaskMng& operator=(const TaskMng&) = delete;

    // Queues a task (nullptr ignored) and starts work on it.
    void AddTask(const TaskRef& task);
    // Queues a list under one hold of the queue's lock (empty list ignored).
    void AddTasks(const std::vector<TaskRef>& tasks);
    // The current task of every worker that has one, in pool order.
    std::vector<TaskRef> GetCrTask() const;
    // Empties the queue (those tasks are dropped: not run, not finished) and
    // asks every current task to cancel.
    void CancelAllTask();
    // The polling step (main thread): starts workers, feeds the window, closes
    // an idle manager.
    void Update();
    // Opens, refreshes or closes the progress window (main thread).
    void UpdateViewer();

    int RunningThreadCount() const;
    // True while a task is queued or a worker runs.
    bool IsRunning() const;
    // Queued tasks only; running ones are not counted.
    int TaskCount() const;

    bool ShouldShowTaskViewer() const { return shouldShowTaskViewer_.load(std::memory_order_relaxed); }
    void SetShouldShowTaskViewer(bool show) { shouldShowTaskViewer_.store(show, std::memory_order_relaxed); }
    // The manager's serial number in the process (the first manager is 1).
    int ThreadID() const { return threadID_; }
    int ThreadCount() const { return threadCount_; }
    int Priority() const { return priority_; }
    // True while the manager is active (its timer exists). Main thread.
    bool IsActive() const;
    // The progress window while it is open. Main thread.
    WinTaskViewer* Viewer() const;
    // The workers (empty until the first post).
    std::vector<std::shared_ptr<TaskThread>> Workers() const;

    // Stops every live manager as described above (main thread). Runs by
    // itself when the QApplication is destroyed; callable earlier at quit.
    static void StopAllForExit();

protected:
    // Makes the workers when missing (any thread).
    void InitPool();
    // Makes the timer when missing and starts an active period (main thread).
    void Activate();
    // Ends an active period (main thread).
    void Close();

private:
    void Posted(const QString& firstName);
    void StopForExit(std::chrono::steady_clock::time_point until);
    void CloseViewer();

    const int threadCount_;
    const int priority_;
    const int threadID_;
    const ClockFn clock_;
    const std::shared_ptr<TaskList> tasks_;
    std::atomic<bool> shouldShowTaskViewer_{false};

    mutable std::mutex poolMutex_;
    std::vector<std::shared_ptr<TaskThread>> threadPool_;

    // The active period: main thread only.
    QTimer* timer_ = nullptr;
    std::shared_ptr<TaskMng> self_; // the timer's hold on the manager
    double taskViewerOpenTimeMicsec_ = 0;
    QPointer<WinTaskViewer> viewer_;
};

} // namespace kavio
