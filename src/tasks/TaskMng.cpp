#include "tasks/TaskMng.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "tasks/WinTaskViewer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <algorithm>
#include <exception>
#include <unistd.h>

namespace kavio {

namespace {

std::atomic<int> instanseCount{0};

// Managers alive in the process, for the stop at program end. Never destroyed,
// so static destruction order does not matter.
struct LiveManagers {
    std::mutex mutex;
    std::vector<std::weak_ptr<TaskMng>> managers;
};

LiveManagers& Live() {
    static auto* live = new LiveManagers;
    return *live;
}

std::atomic<bool> gStoppedForExit{false};

void RegisterLive(const std::shared_ptr<TaskMng>& manager) {
    static std::once_flag routineAdded;
    std::call_once(routineAdded, [] { qAddPostRoutine(&TaskMng::StopAllForExit); });
    std::lock_guard lock(Live().mutex);
    auto& managers = Live().managers;
    std::erase_if(managers, [](const std::weak_ptr<TaskMng>& m) { return m.expired(); });
    managers.push_back(manager);
}

QString CurrentThreadId() { return QString::number(qint64(gettid())); }

// The runtime's thread priorities are 1 (low) to 10; 5 is normal. Every
// worker is background work, below the main thread, at one level whatever
// its priority: a priority under normal (two steps of nice value each)
// lowers it no further than background already does, and lowering it more
// would starve it whenever another program computes (the thumbnail loader at
// priority 1 made no thumbnail in ten seconds beside a build). Above normal
// is work the user waits for: the main thread's level, the highest Linux
// gives a desktop program without privileges.
int ExtraNice(int priority) { return std::max(0, (5 - priority) * 2 - kBackgroundNice); }

// Above normal: the user waits for the work (see TaskMng::kUserWaits).
bool UserWaits(int priority) { return priority > 5; }

} // namespace

// ---------------------------------------------------------------- TaskThread

TaskThread::TaskThread(std::shared_ptr<TaskList> tasks, int priority) : tasks_(std::move(tasks)), priority_(priority) {}

TaskThread::~TaskThread() {
    std::thread thread;
    {
        std::lock_guard lock(mutex_);
        thread.swap(thread_);
    }
    if (!thread.joinable()) return;
    if (thread.get_id() == std::this_thread::get_id()) {
        // Destroyed by its own run (its manager was dropped by one of its
        // tasks): the run does not touch the worker after this.
        thread.detach();
        return;
    }
    thread.join();
}

bool TaskThread::Start() {
    std::lock_guard lock(mutex_);
    if (running_.load(std::memory_order_acquire)) return false;
    // The previous run has passed its last locked step; it only has to return.
    if (thread_.joinable()) thread_.join();
    running_.store(true, std::memory_order_release);
    try {
        thread_ = std::thread([this] { Body(); });
    } catch (...) {
        running_.store(false, std::memory_order_release);
        throw;
    }
    return true;
}

void TaskThread::Join() {
    std::thread thread;
    {
        std::lock_guard lock(mutex_);
        thread.swap(thread_);
    }
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
}

bool TaskThread::JoinBy(std::chrono::steady_clock::time_point until) {
    while (running_.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!running_.load(std::memory_order_acquire)) {
        Join();
        return true;
    }
    std::thread thread;
    {
        std::lock_guard lock(mutex_);
        thread.swap(thread_);
    }
    if (thread.joinable()) thread.detach();
    NoteThreadLeftRunning();
    // The run goes on with this worker and its queue: they are never freed.
    new std::shared_ptr<TaskThread>(shared_from_this());
    return false;
}

TaskRef TaskThread::GetCrTask() const {
    std::lock_guard lock(mutex_);
    return crTask_;
}

int TaskThread::DisposedCount() const {
    std::lock_guard lock(mutex_);
    return int(tasksToBeDisposed_.size());
}

void TaskThread::ClearDisposedTasks() {
    std::vector<TaskRef> disposed;
    {
        std::lock_guard lock(mutex_);
        disposed.swap(tasksToBeDisposed_);
    }
    // The tasks are released here, on the main thread, outside the lock.
}

void TaskThread::Body() {
    if (UserWaits(priority_)) {
        if (!EnterForeground("kavio-waited"))
            LogMng::AddToLog(QStringLiteral("TaskThread"), QStringLiteral("a waited-for worker runs below the main thread"));
    } else {
        EnterBackground("kavio-task", ExtraNice(priority_));
    }
    const QString threadId = CurrentThreadId();
    std::weak_ptr<TaskThread> weakSelf = weak_from_this();
    for (;;) {
        TaskRef task;
        try {
            task = tasks_->NextTask();
        } catch (...) {
            // The queue failed: the run ends as on an empty queue.
            ErrMng::LogError(QStringLiteral("TaskThread"),
                             QStringLiteral("Error on thread running : threadID=") + threadId);
            task = nullptr;
        }
        if (!task) {
            {
                std::lock_guard lock(mutex_);
                crTask_.reset();
                // A task queued after the look above, while its poster still
                // saw this worker running, is taken now rather than left for
                // the next poll.
                if (tasks_->Length() > 0) continue;
                running_.store(false, std::memory_order_release);
            }
            LogMng::AddToLog(QStringLiteral("TaskThread"), threadId + QStringLiteral(" : finished"));
            return;
        }
        {
            std::lock_guard lock(mutex_);
            crTask_ = task;
        }
        if (!task->IsCanceled()) {
            try {
                LogMng::AddToLog(QStringLiteral("TaskThread"),
                                 threadId + QStringLiteral(" : exec task : ") + task->TaskName());
                task->Run(Variant());
            } catch (...) {
                // Run finishes a task whose work raised; what still arrives
                // here failed in the bookkeeping. The worker goes on.
                ErrMng::LogError(QStringLiteral("TaskThread"),
                                 QStringLiteral("Error on thread running : threadID=") + threadId);
            }
        }
        // Run or skipped, the task is released on the main thread.
        {
            std::lock_guard lock(mutex_);
            crTask_.reset();
            tasksToBeDisposed_.push_back(std::move(task));
        }
        MainThreadCallbackExecutor::Post([weakSelf] {
            if (auto self = weakSelf.lock()) self->ClearDisposedTasks();
        });
        std::this_thread::yield();
    }
}

// ---------------------------------------------------------------- TaskMng

std::shared_ptr<TaskMng> TaskMng::Create(int threadCount, int priority, ClockFn clock) {
    auto manager = std::make_shared<TaskMng>(Private{}, threadCount, priority, std::move(clock));
    RegisterLive(manager);
    return manager;
}

void TaskMng::StopAllForExit() {
    gStoppedForExit.store(true, std::memory_order_release);
    MainThreadCallbackExecutor::Shutdown();
    std::vector<std::shared_ptr<TaskMng>> managers;
    {
        std::lock_guard lock(Live().mutex);
        for (const auto& weak : Live().managers) {
            if (auto manager = weak.lock()) managers.push_back(std::move(manager));
        }
        Live().managers.clear();
    }
    // The quit waits a little for the runs to end, never for a disk: a task
    // held by one that does not answer (its call cannot be interrupted) is
    // let go, and the process ends once the kernel lets the call go.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (const auto& manager : managers) manager->StopForExit(until);
}

void TaskMng::StopForExit(std::chrono::steady_clock::time_point until) {
    CancelAllTask();
    for (const auto& worker : Workers()) {
        if (!worker->JoinBy(until)) {
            LogMng::AddToLog(QStringLiteral("TaskMng"), QStringLiteral("a task still running at the quit is left to end alone"));
            continue;
        }
        worker->ClearDisposedTasks();
    }
    delete timer_;
    timer_ = nullptr;
    delete viewer_.data();
    viewer_ = nullptr;
    self_.reset();
}

TaskMng::TaskMng(Private, int threadCount, int priority, ClockFn clock)
    : threadCount_(std::max(1, threadCount)),
      priority_(priority),
      threadID_(++instanseCount),
      clock_(clock ? std::move(clock) : SystemClock()),
      tasks_(std::make_shared<TaskList>()) {}

TaskMng::~TaskMng() {
    CancelAllTask();
    LogMng::AddToLog(QStringLiteral("TaskMng"), QStringLiteral("Thread:ID=") + QString::number(threadID_) +
                                                    QStringLiteral(" is finished all task and will destroy."));
    if (MainThreadCallbackExecutor::IsMainThread()) {
        CloseViewer();
        if (timer_) timer_->deleteLater();
    }
    timer_ = nullptr;
    // The workers are joined as the pool goes: each running task has been
    // asked to cancel.
    std::vector<std::shared_ptr<TaskThread>> pool;
    {
        std::lock_guard lock(poolMutex_);
        pool.swap(threadPool_);
    }
}

void TaskMng::InitPool() {
    std::lock_guard lock(poolMutex_);
    if (!threadPool_.empty()) return;
    threadPool_.reserve(size_t(threadCount_));
    for (int i = 0; i < threadCount_; ++i) threadPool_.push_back(std::make_shared<TaskThread>(tasks_, priority_));
}

std::vector<std::shared_ptr<TaskThread>> TaskMng::Workers() const {
    std::lock_guard lock(poolMutex_);
    return threadPool_;
}

void TaskMng::Activate() {
    if (timer_) return;
    self_ = shared_from_this();
    timer_ = new QTimer();
    timer_->setTimerType(Qt::CoarseTimer);
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
        // Keeps the manager alive to the end of this tick even when the tick
        // closes it and drops the last hold.
        std::shared_ptr<TaskMng> keep = self_;
        if (!keep) return;
        Update();
        if (timer_) timer_->setInterval(500);
    });
    timer_->start(100);
    taskViewerOpenTimeMicsec_ = clock_() + 2000000.0;
}

bool TaskMng::IsActive() const { return timer_ != nullptr; }

WinTaskViewer* TaskMng::Viewer() const { return viewer_.data(); }

void TaskMng::Posted(const QString& firstName) {
    LogMng::AddToLog(QStringLiteral("TaskMng"),
                     QStringLiteral("Task:Name=") + firstName + QStringLiteral(" is posted to Thread:ID=") +
                         QString::number(threadID_));
    // A thread starts at its starter's level and cannot come back up: the
    // worker of waited-for work posted from a background thread is started
    // by the main thread.
    if (UserWaits(priority_) && RunsBelowMainThread()) {
        MainThreadCallbackExecutor::Post([self = shared_from_this()] { self->Workers().front()->Start(); });
    } else {
        Workers().front()->Start();
    }
    if (MainThreadCallbackExecutor::IsMainThread()) {
        Activate();
        Update();
    } else {
        MainThreadCallbackExecutor::Post([self = shared_from_this()] {
            self->Activate();
            self->Update();
        });
    }
}

namespace {

// Work posted once the program has stopped its managers is dropped.
bool RefusedAfterExit(const QString& name) {
    if (!gStoppedForExit.load(std::memory_order_acquire)) return false;
    LogMng::AddToLog(QStringLiteral("TaskMng"), QStringLiteral("Task:Name=") + name +
                                                    QStringLiteral(" is dropped: the program is ending."));
    return true;
}

} // namespace

void TaskMng::AddTask(const TaskRef& task) {
    if (!task || RefusedAfterExit(task->TaskName())) return;
    InitPool();
    tasks_->AddTask(task);
    Posted(task->TaskName());
}

void TaskMng::AddTasks(const std::vector<TaskRef>& tasks) {
    if (tasks.empty() || RefusedAfterExit(tasks.front() ? tasks.front()->TaskName() : QString())) return;
    InitPool();
    tasks_->AddTasks(tasks);
    Posted(tasks.front() ? tasks.front()->TaskName() : QString());
}

std::vector<TaskRef> TaskMng::GetCrTask() const {
    std::vector<TaskRef> current;
    try {
        for (const auto& worker : Workers()) {
            if (TaskRef task = worker->GetCrTask()) current.push_back(std::move(task));
        }
    } catch (...) {
        // What was collected so far is the answer.
        ErrMng::LogError(QStringLiteral("TaskMng"), QStringLiteral("Error@GetCrTask"));
    }
    return current;
}

int TaskMng::RunningThreadCount() const {
    int running = 0;
    for (const auto& worker : Workers()) {
        if (worker->IsRunning()) ++running;
    }
    return running;
}

bool TaskMng::IsRunning() const { return tasks_->Length() > 0 || RunningThreadCount() > 0; }

int TaskMng::TaskCount() const { return tasks_->Length(); }

void TaskMng::CancelAllTask() {
    tasks_->Clear();
    for (const TaskRef& task : GetCrTask()) {
        try {
            task->ReqCancel();
        } catch (const std::exception& e) {
            ErrMng::LogError(QStringLiteral("TaskMng"), QStringLiteral("An error occurred while exec Task:Name=") +
                                                            task->TaskName() + QStringLiteral(" ,msg=") +
                                                            QString::fromLocal8Bit(e.what()));
        } catch (...) {
            ErrMng::LogError(QStringLiteral("TaskMng"), QStringLiteral("An error occurred while exec Task:Name=") +
                                                            task->TaskName() + QStringLiteral(" ,msg="));
        }
    }
}

void TaskMng::Update() {
    if (!MainThreadCallbackExecutor::IsMainThread()) {
        MainThreadCallbackExecutor::Post([self = shared_from_this()] { self->Update(); });
        return;
    }
    try {
        const auto pool = Workers();
        int running = RunningThreadCount();
        if (tasks_->Length() >= 1 && running < int(pool.size())) {
            for (const auto& worker : pool) {
                if (worker->IsRunning()) continue;
                ++running;
                LogMng::AddToLog(QStringLiteral("TaskMng"),
                                 QStringLiteral("Activete an additional thread. total=") + QString::number(running));
                worker->Start();
                if (tasks_->Length() < running) break;
            }
        }
        if (ShouldShowTaskViewer() && clock_() > taskViewerOpenTimeMicsec_) UpdateViewer();
        // Counted again: a worker may have ended since the count above.
        if (timer_ && RunningThreadCount() == 0 && tasks_->Length() == 0) Close();
    } catch (...) {
        // The next tick tries again.
        ErrMng::LogError(QStringLiteral("TaskMng"), QStringLiteral("Error@Update"));
    }
}

void TaskMng::UpdateViewer() {
    try {
        const std::vector<TaskRef> current = GetCrTask();
        const TaskRef first = current.empty() ? nullptr : current.front();
        const int queued = tasks_->Length();
        if (queued > 0 || first) {
            if (first && !first->Visible()) return;
            if (!viewer_) {
                LogMng::AddToLog(QStringLiteral("TaskMng"),
                                 QStringLiteral("Open task viewer for Thread:ID=") + QString::number(threadID_));
                viewer_ = new WinTaskViewer();
                if (QScreen* screen = QGuiApplication::primaryScreen()) {
                    const QRect area = screen->availableGeometry();
                    viewer_->move(area.x() + area.width() - viewer_->width() - 10,
                                  area.y() + area.height() - viewer_->height() - 10);
                }
                viewer_->Show();
            }
            viewer_->Update(current, queued);
        } else {
            CloseViewer();
        }
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("TaskM"), QStringLiteral("UpdateViewer * ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ErrMng::LogError(QStringLiteral("TaskM"), QStringLiteral("UpdateViewer * "));
    }
}

void TaskMng::CloseViewer() {
    if (!viewer_) return;
    LogMng::AddToLog(QStringLiteral("TaskMng"),
                     QStringLiteral("Close task viewer for Thread:ID=") + QString::number(threadID_));
    WinTaskViewer* viewer = viewer_.data();
    viewer_ = nullptr;
    viewer->close();
    viewer->deleteLater();
}

void TaskMng::Close() {
    // Nothing runs or waits when the manager closes, so there is nothing to
    // cancel; a task posted by another thread meanwhile must not be dropped.
    // The caller holds the manager: dropping the timer's hold here does not
    // destroy it under our feet.
    std::exception_ptr error;
    try {
        if (timer_) timer_->stop();
        UpdateViewer();
        CloseViewer();
        LogMng::AddToLog(QStringLiteral("TaskMng"), QStringLiteral("Thread:ID=") + QString::number(threadID_) +
                                                        QStringLiteral(" is finished all tasks."));
    } catch (...) {
        error = std::current_exception();
    }
    if (timer_) {
        timer_->stop();
        timer_->deleteLater();
        timer_ = nullptr;
    }
    self_.reset();
    if (error) std::rethrow_exception(error);
}

} // namespace kavio
