/*
 * Carries an edit from its settings step to its run and turns an exception of the run into an
 * error code. RunTask unwraps the picture and calls the member's RunPictureTask, which may be
 * given nullptr. The preview, its icon and the progress listener share one mutex, since different
 * threads may touch them; scaling the icon and calling the listener happen outside that lock.
 */
#include "picture/edit/PicEditTask.h"

#include "core/errors/ErrMng.h"
#include "core/threads/PictureFromWorker.h"
#include "messages/MC.h"
#include "picture/edit/PicUtil.h"

#include <exception>

namespace kavio {

Picture HeldPicture::Get() const {
    std::lock_guard lock(mutex_);
    return picture_;
}

// Test and store share one lock, so when several threads arrive with nothing held, they all get
// the picture stored first.
Picture HeldPicture::TakeOr(const Picture& given) {
    std::lock_guard lock(mutex_);
    if (!picture_) picture_ = given;
    return picture_;
}

void HeldPicture::Forget() {
    std::lock_guard lock(mutex_);
    picture_ = nullptr;
}

bool PicEditTask::OpenSettingWindow(const Picture& picture) { return SettingRequested(picture); }

bool PicEditTask::OpenSettingWindowWhileReading(const PictureLaterRef& picture) {
    return SettingRequestedWhileReading(picture ? picture : PictureLater::Now(nullptr));
}

bool PicEditTask::SettingRequested(const Picture&) { return false; }

bool PicEditTask::SettingRequestedWhileReading(const PictureLaterRef& picture) {
    // Get is reached only after the wait succeeded; otherwise the step answers false without
    // asking for settings.
    return WaitForPicture(picture) && SettingRequested(picture->Get());
}

Picture PicEditTask::GetPreviewOfResult() const {
    std::lock_guard lock(previewMutex_);
    return previewOfResult_;
}

void PicEditTask::SetPreviewOfResult(const Picture& picture) {
    Picture icon = picture ? PicUtil::PicUtil_ResizePicture(picture, 32, 32, true, 1.0f) : nullptr;
    std::lock_guard lock(previewMutex_);
    previewOfResult_ = picture;
    icon_ = std::move(icon);
}

QImage PicEditTask::GetIcon() const {
    {
        std::lock_guard lock(previewMutex_);
        if (icon_) return icon_->Image();
    }
    return Task::GetIcon();
}

void PicEditTask::SetProgressListener(std::function<void(int)> listener) {
    std::lock_guard lock(previewMutex_);
    progressListener_ = std::move(listener);
}

void PicEditTask::ReportProgress(int percent) {
    SetProgress(percent);
    std::function<void(int)> listener;
    {
        // The listener is copied here and called after the lock is released: the mutex is not
        // recursive, so a listener that asks for the preview would otherwise deadlock.
        std::lock_guard lock(previewMutex_);
        listener = progressListener_;
    }
    if (listener) listener(percent);
}

void PicEditTask::ReportFinished() {
    ReportProgress(100);
    SetTaskInfo(MC::Finished());
}

void PicEditTask::TaskCanceled() { TaskCanceledEdit(); }

Variant PicEditTask::RunTask(const Variant& param) {
    const Picture picture = param.IsObject() ? param.ObjectAs<PictureObject>() : nullptr;
    try {
        return Variant(RunPictureTask(picture));
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("PicEditTask:") + TaskName(), e);
    } catch (...) {
        ErrMng::LogError(QStringLiteral("PicEditTask:") + TaskName(), QStringLiteral("Exception@RunTask"));
    }
    // Reached only after a caught exception.
    SetErrorCode(ErrorEditRaised);
    return Variant();
}

} // namespace kavio
