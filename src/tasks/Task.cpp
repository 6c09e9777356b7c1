/*
 * Carries a task from its run through to its finish, and rebuilds tasks from their archives. Run
 * calls the RunTask hook, stores the result and then calls Finish, which publishes the flags and
 * posts the callback. ReqCancel may arrive from another thread meanwhile; it only sets flags and
 * calls a hook, so the work ends when RunTask returns. TCall fits a single stored function into
 * the same path.
 */
#include "tasks/Task.h"

#include "core/archive/ArchiveService.h"
#include "core/archive/DictionaryServices.h"
#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "messages/MC.h"
#include "tasks/TaskGroup.h"

#include <exception>
#include <mutex>

namespace kavio {

Task::Task() : taskInfo_(MC::Waiting_r()) {}

Task::~Task() = default;

QString Task::TaskName() const {
    std::lock_guard lock(mutex_);
    return taskName_;
}

void Task::SetTaskName(const QString& name) {
    std::lock_guard lock(mutex_);
    taskName_ = name;
}

void Task::SetTaskInfo(const QString& info) {
    std::lock_guard lock(mutex_);
    taskInfo_ = info;
}

Variant Task::ResultOfTask() const {
    std::lock_guard lock(mutex_);
    return resultOfTask_;
}

void Task::SetOnFinish(std::function<void()> onFinish) {
    std::lock_guard lock(mutex_);
    onFinish_ = std::move(onFinish);
}

void Task::SetOnFinish(MivoCallbackRef onFinish) {
    // A null callback clears the stored one; wrapping it would make HasOnFinish true and
    // dereference null later.
    if (!onFinish) {
        SetOnFinish(std::function<void()>());
        return;
    }
    SetOnFinish([onFinish] { onFinish->Execute(false); });
}

bool Task::HasOnFinish() const {
    std::lock_guard lock(mutex_);
    return bool(onFinish_);
}

// TaskName locks mutex_, which is not recursive, so Log must not be called while holding it.
void Task::Log(const QString& message) const { LogMng::AddToLog(QStringLiteral("Task:") + TaskName(), message); }

Variant Task::RunTask(const Variant&) { return Variant(); }

// Finish is reached whether RunTask returns or throws, so a failed task still reports itself
// finished and still posts its callback.
Variant Task::Run(const Variant& param) {
    Log(QStringLiteral("Run"));
    Variant result;
    bool raised = false;
    try {
        result = RunTask(param);
    } catch (const std::exception& e) {
        raised = true;
        ErrMng::LogError(QStringLiteral("Task:") + TaskName(), e);
    } catch (...) {
        raised = true;
        ErrMng::LogError(QStringLiteral("Task:") + TaskName(), QStringLiteral("Exception@RunTask"));
    }
    if (raised) {
        // A failed run has no result; a code the task already had (a
        // cancellation, its own failure code) says more than ours.
        result = Variant();
        int expected = ErrorNone;
        // The exchange succeeds only while the code is still 0: a task cancelled during the run
        // keeps 2, an otherwise clean one gets 1000. A plain store could overwrite a cancellation
        // arriving at the same moment.
        errorCode_.compare_exchange_strong(expected, ErrorRaised, std::memory_order_acq_rel);
    }
    {
        // The result is stored before Finish sets IsFinished, so whoever sees a finished task can
        // already read its result.
        std::lock_guard lock(mutex_);
        resultOfTask_ = result;
    }
    Finish();
    return result;
}

void Task::Finish() {
    const int code = ErrorCode();
    // Set ahead of the release store to isFinished_, so a thread that reads IsFinished as true
    // also sees this error flag.
    if (code != ErrorNone) SetHasError(true);
    // IsFinished is set before the callback is handed over, so the callback
    // always sees a finished task.
    isFinished_.store(true, std::memory_order_release);
    std::function<void()> onFinish;
    {
        std::lock_guard lock(mutex_);
        // Copied rather than moved out, so the callback remains for another run of the same task.
        // Posting then happens without the lock held.
        onFinish = onFinish_;
    }
    if (onFinish) MainThreadCallbackExecutor::Post(std::move(onFinish));
    Log(QStringLiteral("Finished:ErrCode=") + QString::number(code));
}

void Task::ReqCancel() {
    Log(QStringLiteral("Accept to cancellation request.wait for stop."));
    // The flag goes up before the hook, so TaskCanceled and a polling RunTask already see the
    // cancellation.
    isCanceled_.store(true, std::memory_order_release);
    TaskCanceled();
    SetHasError(true);
    // An unconditional store: cancelling replaces whatever error code the task had. The task is
    // not marked finished here; that remains the job of Finish.
    SetErrorCode(ErrorCanceled);
}

// Sets no flag itself. Whatever stopping involves must happen in the TaskStopped override; this
// only logs and returns its answer.
bool Task::ReqStop() {
    const bool accepted = TaskStopped();
    Log(accepted ? QStringLiteral("Cancellation request is accepted. wait for stop ...")
                 : QStringLiteral("Cancellation request is rejected by task."));
    return accepted;
}

int Task::GetProgress() const { return progress_.load(std::memory_order_relaxed); }

QString Task::GetStates() const {
    std::lock_guard lock(mutex_);
    return taskInfo_;
}

QImage Task::GetIcon() const {
    QImage icon(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size has uninitialised pixels, so it must be filled.
    icon.fill(Qt::transparent);
    // QImage keeps its resolution per metre: 72 / 0.0254 is 2834.6, rounded to 2835.
    const int dotsPerMeter = qRound(72.0 / 0.0254);
    icon.setDotsPerMeterX(dotsPerMeter);
    icon.setDotsPerMeterY(dotsPerMeter);
    return icon;
}

QByteArray Task::Archive() const {
    const DictionaryRef settings = ArchiveTask();
    if (!settings) return QByteArray();
    return DictionaryServices::Dictionary_Description(settings);
}

void Task::InitWithArchive(const QByteArray& archive) {
    const DictionaryRef settings = DictionaryServices::Dictionary_InitDictWithArchive(archive);
    if (settings) InitTaskWithArchive(settings);
}

void Task::RegisterTaskClasses() {
    static std::once_flag once;
    // Threads arriving together wait here until the registration is complete, so none goes on with
    // a half-filled registry.
    std::call_once(once, [] {
        ArchiveService::RegisterClass<Task>(ArchiveService::kTypeNameClassNumber, QStringLiteral("Task"));
        ArchiveService::RegisterClass<TCall>(ArchiveService::kTypeNameClassNumber, QStringLiteral("TCall"));
        ArchiveService::RegisterClass<TaskGroup>(ArchiveService::kTypeNameClassNumber, QStringLiteral("TaskGroup"));
    });
}

// Works by a round trip: this task is put into a dictionary under key 0, the dictionary is written
// to bytes, and a second dictionary built from those bytes yields the new object under the same
// key.
TaskRef Task::Copy() const {
    RegisterTaskClasses();
    // The task itself goes into the archive; the dictionary does not own it
    // (it lives only for this call), hence the non-owning reference.
    const ObjectRef self(ObjectRef(), const_cast<Object*>(static_cast<const Object*>(this)));
    DictionaryRef holder = Dictionary::Create();
    holder->SetValue(Variant(int64_t(0)), Variant(self));
    const QByteArray archive = DictionaryServices::Dictionary_Description(holder);
    // From here on only the bytes are used, so the non-owning reference is let go as soon as they
    // exist.
    holder.reset();
    const DictionaryRef rebuilt = DictionaryServices::Dictionary_InitDictWithArchive(archive);
    // The key is tested before it is read, so an object that was not restored gives nullptr.
    if (!rebuilt || !rebuilt->HasKey(Variant(int64_t(0)))) return nullptr;
    return rebuilt->Value(Variant(int64_t(0))).ObjectAs<Task>();
}

// ---------------------------------------------------------------- TCall

TCall::TCall(std::function<void()> callback, const QString& name) : paramCB_(std::move(callback)) {
    SetTaskName(name);
}

TCall::TCall(MivoCallbackRef callback, const QString& name) {
    // With a null callback paramCB_ stays empty, and RunTask then returns Nil without calling
    // anything.
    if (callback) paramCB_ = [callback] { callback->Execute(false); };
    SetTaskName(name);
}

Variant TCall::RunTask(const Variant&) {
    // The call is copied under the lock and made outside it, so it can cancel its own task without
    // deadlock. A cancellation arriving after the copy does not interrupt the call.
    std::function<void()> call;
    {
        std::lock_guard lock(callMutex_);
        call = paramCB_;
    }
    if (!call) return Variant();
    // Caught here rather than in Run, which would mark the task with ErrorRaised.
    try {
        call();
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("Task:") + TaskName(), e);
    } catch (...) {
        ErrMng::LogError(QStringLiteral("Task:") + TaskName(), QStringLiteral("Exception@TCall"));
    }
    return Variant();
}

void TCall::TaskCanceled() {
    std::function<void()> dropped;
    {
        std::lock_guard lock(callMutex_);
        dropped.swap(paramCB_);
    }
    // Released here, outside the lock: the callback may hold the last
    // reference to its target.
}

} // namespace kavio
