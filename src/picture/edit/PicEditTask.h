// PicEditTask: the base of every picture edit. An edit is a Task: it is made
// on the main thread by a command, asked for its settings there
// (OpenSettingWindow), then queued and run on a task manager's worker, where
// RunPictureTask turns the picture it is given into the edited picture. Its
// settings travel through the archive (Copy), so one configured edit can be
// applied to many pictures.
//
// Running: Run(param) hands RunPictureTask the picture the parameter holds,
// or nullptr when it holds anything else. An exception out of RunPictureTask
// ends the run with error code 10000 (ErrorEditRaised) and no result; it is
// logged and goes no further.
//
// Threads: OpenSettingWindow and SetPreviewOfResult on the main thread before
// the task is queued; RunPictureTask on the worker; ReqCancel from any
// thread. Progress, state text and error code follow Task's rules. The
// progress listener is called on the thread that reports: the worker, or
// several pixel-pool threads at once for a big picture.
#pragma once

#include "runtime/Picture.h"
#include "runtime/PictureLater.h"
#include "tasks/Task.h"

#include <QtCore/QString>
#include <QtGui/QImage>
#include <atomic>
#include <functional>
#include <mutex>

class QWidget;

namespace kavio {

// Marker of the edits that answer a new picture and leave the picture they
// are given unchanged (no copy is put in front of them).
class NOTAttachParam {
public:
    virtual ~NOTAttachParam() = default;
};

// The settings dialog of an edit, as the edit drives it (main thread).
class PicEditSettingExecutable {
public:
    virtual ~PicEditSettingExecutable() = default;
    // Whether the user left the dialog with OK.
    virtual bool IsUserAnserOk() = 0;
    // The name under which the dialog keeps its settings in the edit-settings
    // table ("PictureResizer", "ChangeColorHSV").
    virtual QString SigName() = 0;
    virtual DictionaryRef GetSettingDict() = 0;
    // Prepares the dialog for the picture and shows it modally, within the
    // window when one is given.
    virtual void ShowWithPreviwPicture(const Picture& picture, QWidget* window) = 0;
    virtual void CloseSetting() = 0;
};

// The picture an edit was made with (ParamImg): when there is none, the run
// takes the picture it is given; after a successful run it is forgotten, so
// the same task can run again on the picture of a later run. Thread-safe.
class HeldPicture {
public:
    explicit HeldPicture(Picture picture) : picture_(std::move(picture)) {}
    Picture Get() const;
    // The held picture, the given one when none is held (which is then held).
    Picture TakeOr(const Picture& given);
    void Forget();

private:
    mutable std::mutex mutex_;
    Picture picture_;
};

class PicEditTask : public Task {
public:
    // The codes the edits end with: no picture to work on; the new picture
    // or working copy was not made; the member's RunPictureTask raised.
    static constexpr int ErrorNoPicture = 4;
    static constexpr int ErrorNoResult = 5;
    static constexpr int ErrorEditRaised = 10000;

    QString FullTypeName() const override { return QStringLiteral("PicEditTask"); }

    // The settings step: SettingRequested's answer (false when the member has
    // no settings step). Exceptions of the member reach the caller.
    bool OpenSettingWindow(const Picture& picture);
    // The same for a picture still being read: an edit whose dialog can
    // show before its picture does so (SettingRequestedWhileReading); the
    // others wait for it in an event loop that keeps painting (false when
    // the program quits meanwhile).
    bool OpenSettingWindowWhileReading(const PictureLaterRef& picture);

    Picture GetPreviewOfResult() const;
    // The preview fitted into 32 × 32 when a preview was set, else Task's
    // blank icon.
    QImage GetIcon() const override;

    // Called with every progress value the run reports (tests, viewers).
    // Set before the task runs.
    void SetProgressListener(std::function<void(int percent)> listener);

    // The copy a batch runs on one file's picture: by default Copy(). An edit
    // that otherwise works on something else than the picture it is given
    // (a view's picture) answers a copy that edits the given picture.
    virtual TaskRef CopyForFile() const { return Copy(); }

    // The task's cancel flag, for the pixel services' per-row test: the one
    // IsCanceled reads, raised before any cancel handler runs, so that a
    // render never goes on after a step of it has seen the task cancelled.
    const std::atomic<bool>& CancelFlag() const { return CanceledFlag(); }

protected:
    PicEditTask() = default;

    // The edit, on the thread that runs the task; picture may be nullptr.
    virtual Picture RunPictureTask(const Picture& picture) = 0;
    // The settings step; true to go on. The base has none and answers false.
    virtual bool SettingRequested(const Picture& picture);
    // The settings step over a picture still being read; by default
    // SettingRequested once it came.
    virtual bool SettingRequestedWhileReading(const PictureLaterRef& picture);

    // Keeps the preview and makes the icon from it (nullptr clears both).
    void SetPreviewOfResult(const Picture& picture);

    // Sets Progress and tells the listener.
    void ReportProgress(int percent);
    // The end of a successful pixel pass: progress 100, "finished".
    void ReportFinished();

    Variant RunTask(const Variant& param) final;
    // Members that need more on a cancel request than the raised flag
    // override TaskCanceledEdit.
    void TaskCanceled() final;
    virtual void TaskCanceledEdit() {}

private:
    mutable std::mutex previewMutex_; // guards the members below
    Picture previewOfResult_;
    Picture icon_;
    std::function<void(int)> progressListener_;
};

} // namespace kavio
