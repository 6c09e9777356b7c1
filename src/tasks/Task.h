// Task: one unit of background work (thumbnail loading, folder reloads,
// picture edits, conversions, copies). It carries a parameter and a result, a
// progress value and a status text for the progress window, a queue priority,
// cancellation, a finish callback posted to the main thread, and an archive
// form from which an equal task is rebuilt (Copy).
//
// Threads. A task is made on the main thread, run on a worker (or directly on
// the main thread with Run) and read by the progress window on the main thread
// while it runs. Progress, flags, error code and priority are atomics; name,
// status text, result and the finish callback sit behind the task's own mutex.
// Subclasses keep the same rule for their own fields: atomics for what they
// poll, a mutex for everything else shared with the main thread.
//
// Subclasses implement the protected hooks: RunTask (the work), TaskCanceled,
// TaskStopped, ArchiveTask and InitTaskWithArchive. A long RunTask tests
// IsCanceled() on every pass and returns when it is set.
#pragma once

#include "core/threads/MivoCallback.h"
#include "runtime/CountedObject.h"
#include "runtime/Object.h"
#include "runtime/Variant.h"

#include <QtCore/QString>
#include <QtGui/QImage>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace kavio {

class Task;
using TaskRef = std::shared_ptr<Task>;

class Task : public Object, public Archivable, private CountedObject<Task> {
public:
    // Error codes every task shares; a subclass adds its own failure codes.
    static constexpr int ErrorNone = 0;
    static constexpr int ErrorCanceled = 2;
    // RunTask raised an exception: the task was finished with this code.
    static constexpr int ErrorRaised = 1000;

    Task();
    ~Task() override;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    QString FullTypeName() const override { return QStringLiteral("Task"); }

    // Runs the work on the calling thread: RunTask(param), keeps its result,
    // finishes (OnFinish posted to the main thread) and returns the result. An
    // exception out of RunTask does not leave Run: it is logged, the task
    // finishes with ErrorRaised (unless it already had an error code, such as
    // ErrorCanceled) and Run returns Nil. Run does not test IsCanceled: the
    // worker skips cancelled tasks before running them.
    virtual Variant Run(const Variant& param = Variant());

    // Cancels unconditionally: IsCanceled, TaskCanceled, then HasError and
    // ErrorCode 2. An exception from TaskCanceled reaches the caller, and the
    // error flags then stay as they were. Any thread.
    virtual void ReqCancel();
    // Asks the task to stop; TaskStopped decides (false when not implemented).
    virtual bool ReqStop();

    virtual int GetProgress() const;   // 0 to 100
    virtual QString GetStates() const; // the status text
    // The icon shown for the task: a blank 32 x 32 picture at 72 dpi.
    virtual QImage GetIcon() const;

    // A new task of the same class restored from this one's archive: the task
    // goes through the archive of values as an object record and comes back
    // through the registry of archivable classes (ArchiveService), so only
    // what ArchiveTask stores reaches the copy; name, priority, visibility,
    // OnFinish, flags and result start from their defaults. nullptr when the
    // class is not registered. Errors of the archive and of the hooks reach
    // the caller.
    virtual TaskRef Copy() const;

    // Archivable: the archive bytes of the dictionary ArchiveTask returns;
    // empty when the class stores nothing.
    QByteArray Archive() const override;
    // Rebuilds the dictionary from the archive and hands it to
    // InitTaskWithArchive; an archive that holds no dictionary is not read.
    // Malformed bytes raise OutOfBoundsException.
    void InitWithArchive(const QByteArray& archive) override;

    // Registers Task, TCall and TaskGroup with the registry of archivable
    // classes (by type name), so that Copy rebuilds them. Idempotent and
    // thread-safe; Copy makes sure of it itself. Subclasses that can be
    // copied are registered by the subsystem that owns them.
    static void RegisterTaskClasses();

    bool IsFinished() const { return isFinished_.load(std::memory_order_acquire); }
    bool HasError() const { return hasError_.load(std::memory_order_acquire); }
    bool IsCanceled() const { return isCanceled_.load(std::memory_order_acquire); }
    // The flag IsCanceled reads, for work that tests it once per line or tile.
    const std::atomic<bool>& CanceledFlag() const { return isCanceled_; }
    int ErrorCode() const { return errorCode_.load(std::memory_order_acquire); }

    QString TaskName() const;
    void SetTaskName(const QString& name);
    Variant ResultOfTask() const;

    // Read when the task is queued: a later change does not move it.
    int TaskPriority() const { return taskPriority_.load(std::memory_order_relaxed); }
    void SetTaskPriority(int priority) { taskPriority_.store(priority, std::memory_order_relaxed); }
    // Whether the progress window shows the task.
    bool Visible() const { return visible_.load(std::memory_order_relaxed); }
    void SetVisible(bool visible) { visible_.store(visible, std::memory_order_relaxed); }

    // Posted to the main thread each time the task finishes; it runs there
    // later, never inside Finish. The task does not pass itself: a callback
    // that needs an object captures a weak reference to it (see
    // core/threads/WeakCall.h).
    void SetOnFinish(std::function<void()> onFinish);
    // The same with a late-bound callback, executed with its errors dropped.
    void SetOnFinish(MivoCallbackRef onFinish);
    bool HasOnFinish() const;

protected:
    // The work, on the thread that runs the task. The base returns Nil.
    virtual Variant RunTask(const Variant& param);
    // Raised by ReqCancel after IsCanceled is set (any thread).
    virtual void TaskCanceled() {}
    // Raised by ReqStop: true accepts the request. The base refuses.
    virtual bool TaskStopped() { return false; }
    // The task's settings to archive; nullptr stores nothing (empty archive).
    // Picture-edit tasks store theirs under keys that begin with "Param".
    virtual DictionaryRef ArchiveTask() const { return nullptr; }
    // Restores what ArchiveTask stored. The base reads nothing.
    virtual void InitTaskWithArchive(const DictionaryRef& settings) { (void)settings; }

    // Marks the task finished: HasError when ErrorCode is not 0, IsFinished,
    // OnFinish posted, the finish line logged.
    virtual void Finish();

    void SetProgress(int percent) { progress_.store(percent, std::memory_order_relaxed); }
    void SetTaskInfo(const QString& info);
    void SetErrorCode(int code) { errorCode_.store(code, std::memory_order_release); }
    void SetHasError(bool hasError) { hasError_.store(hasError, std::memory_order_release); }
    void Log(const QString& message) const;

private:
    std::atomic<int> progress_{0};
    std::atomic<bool> isFinished_{false};
    std::atomic<bool> hasError_{false};
    std::atomic<bool> isCanceled_{false};
    std::atomic<int> errorCode_{0};
    std::atomic<int> taskPriority_{0};
    std::atomic<bool> visible_{true};

    mutable std::mutex mutex_; // guards the members below
    QString taskName_;
    QString taskInfo_;
    Variant resultOfTask_;
    std::function<void()> onFinish_;
};

// A task whose work is one call, made on the thread that runs the task. An
// exception of the call is logged and does not fail the task. Cancelling drops
// the call (and whatever it holds); a cancelled TCall run anyway calls nothing.
class TCall : public Task {
public:
    TCall() = default;
    TCall(std::function<void()> callback, const QString& name);
    // The callback is executed on its own target, errors dropped.
    TCall(MivoCallbackRef callback, const QString& name);

    QString FullTypeName() const override { return QStringLiteral("TCall"); }

protected:
    Variant RunTask(const Variant& param) override;
    void TaskCanceled() override;

private:
    mutable std::mutex callMutex_;
    std::function<void()> paramCB_;
};

} // namespace kavio
