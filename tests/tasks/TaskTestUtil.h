// Small fixtures shared by the task-system tests.
#pragma once

#include "tasks/Task.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace kavio::test {

// A gate a task can wait at until the test opens it (or the task is cancelled).
class Gate {
public:
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }
    // Waits until open or until stop() answers true; polls every 2 ms.
    void Wait(const std::function<bool()>& stop = {}) {
        std::unique_lock lock(mutex_);
        while (!open_) {
            if (stop && stop()) return;
            cv_.wait_for(lock, std::chrono::milliseconds(2));
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

// A task whose work is a function of the test; it records its runs and the
// parameter it was given.
class ProbeTask : public Task {
public:
    using Work = std::function<Variant(ProbeTask&, const Variant&)>;

    explicit ProbeTask(QString name = {}, Work work = {}) : work_(std::move(work)) { SetTaskName(name); }

    QString FullTypeName() const override { return QStringLiteral("ProbeTask"); }

    int Runs() const { return runs_.load(); }
    Variant LastParam() const {
        std::lock_guard lock(mutex_);
        return lastParam_;
    }
    std::thread::id RunThread() const {
        std::lock_guard lock(mutex_);
        return runThread_;
    }

    using Task::SetErrorCode;
    using Task::SetProgress;
    using Task::SetTaskInfo;

protected:
    Variant RunTask(const Variant& param) override {
        {
            std::lock_guard lock(mutex_);
            lastParam_ = param;
            runThread_ = std::this_thread::get_id();
        }
        runs_.fetch_add(1);
        return work_ ? work_(*this, param) : Variant();
    }

private:
    Work work_;
    std::atomic<int> runs_{0};
    mutable std::mutex mutex_;
    Variant lastParam_;
    std::thread::id runThread_;
};

inline std::shared_ptr<ProbeTask> NewProbe(QString name = {}, ProbeTask::Work work = {}) {
    return std::make_shared<ProbeTask>(std::move(name), std::move(work));
}

// A task that returns `result`.
inline std::shared_ptr<ProbeTask> Returning(const QString& name, Variant result) {
    return NewProbe(name, [result](ProbeTask&, const Variant&) { return result; });
}

// A task that fails with `code`.
inline std::shared_ptr<ProbeTask> Failing(const QString& name, int code) {
    return NewProbe(name, [code](ProbeTask& t, const Variant&) {
        t.SetErrorCode(code);
        return Variant();
    });
}

// A task whose work raises.
inline std::shared_ptr<ProbeTask> Raising(const QString& name) {
    return NewProbe(name, [](ProbeTask&, const Variant&) -> Variant { throw std::runtime_error("boom"); });
}

// A task that waits at the gate (or until cancelled).
inline std::shared_ptr<ProbeTask> Gated(const QString& name, Gate& gate) {
    return NewProbe(name, [&gate](ProbeTask& t, const Variant&) {
        gate.Wait([&t] { return t.IsCanceled(); });
        return Variant();
    });
}

} // namespace kavio::test
