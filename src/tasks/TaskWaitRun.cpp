#include "tasks/TaskWaitRun.h"

#include "core/errors/ErrMng.h"

#include <QtCore/QTimer>
#include <exception>

namespace kavio {

std::shared_ptr<TaskWaitRun> TaskWaitRun::Create(double seconds, TaskRef task, std::shared_ptr<TaskMng> manager) {
    auto run = std::make_shared<TaskWaitRun>(Private{}, seconds, std::move(task), std::move(manager));
    run->Start();
    return run;
}

std::shared_ptr<TaskWaitRun> TaskWaitRun::Create(double seconds, std::function<void()> callback) {
    return Create(seconds, std::make_shared<TCall>(std::move(callback), QString()), nullptr);
}

std::shared_ptr<TaskWaitRun> TaskWaitRun::Create(double seconds, MivoCallbackRef callback) {
    return Create(seconds, std::make_shared<TCall>(std::move(callback), QString()), nullptr);
}

TaskWaitRun::TaskWaitRun(Private, double seconds, TaskRef task, std::shared_ptr<TaskMng> manager)
    : period_(int(1000.0 * seconds)), task_(std::move(task)), manager_(std::move(manager)) {}

TaskWaitRun::~TaskWaitRun() {
    // The timer may be the one whose tick is running: it goes later.
    if (timer_) {
        timer_->stop();
        timer_->deleteLater();
    }
}

void TaskWaitRun::Start() {
    lock_ = shared_from_this();
    timer_ = new QTimer();
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
        // Clearing the hold below may leave this tick as the last owner.
        std::shared_ptr<TaskWaitRun> keep = lock_;
        if (keep) Action();
    });
    timer_->start(std::max(0, period_));
}

void TaskWaitRun::Stop() {
    if (!isEnableToStop_) return;
    task_.reset();
    manager_.reset();
    if (timer_) timer_->stop();
    lock_.reset();
}

void TaskWaitRun::Action() {
    if (!task_) return;
    isEnableToStop_ = false;
    std::exception_ptr error;
    try {
        if (manager_) {
            manager_->AddTask(task_);
        } else {
            task_->Run(Variant());
        }
    } catch (...) {
        error = std::current_exception();
    }
    task_.reset();
    manager_.reset();
    lock_.reset();
    if (!error) return;
    // Nothing raises through the event loop: the error takes the path of an
    // unexpected error instead. A failed run is not repeated.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        ErrMng::Error(e);
    } catch (...) {
        ErrMng::Error(QStringLiteral("TaskWaitRun: unknown exception"));
    }
}

} // namespace kavio
