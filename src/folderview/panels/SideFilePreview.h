// SideFilePreview: the preview under the folder tree of a folder window's
// side bar. For a file it shows a large picture of it, for a folder a sheet
// with the folder's icon, its item count and its first items as grid cells.
//
// SetFile draws a placeholder at once (the file's cached preview, else its
// icon, on the style's background) and, for an existing item, starts the
// real rendering 0.2 s later on the shared background task manager
// (TSideBarPreview or TSideBarFolderPreview); a later SetFile within those
// 0.2 s calls the start off, so moving quickly through a folder renders only
// the item that stays. The rendered picture comes back through SetImg, on
// the main thread, even when the control shows another item by then.
// SetFile repaints when it shows another item than before (a folder window
// that went to another folder shows no picture of the one it left); SetImg
// repaints. A rendering that arrives after another SetFile is dropped, and a
// file changed on disk since it was rendered is rendered again after the
// next side bar update (UpdateFolder: the file is looked at on a worker, its
// answer comes to the main thread). The placeholder is drawn again at the new
// size when the control is resized before the rendering comes.
//
// Style: "app.folderView.preview" (fill pattern or colour for every
// background; text font, size and colour for the folder's item count),
// taken as a snapshot at each SetFile and handed to its task.
//
// Main thread only. The tasks hold the control weakly (SidePreviewOutput).
#pragma once

#include "model/KavioFile.h"
#include "model/KavioFolder.h"
#include "runtime/Picture.h"
#include "runtime/files/FileIdentity.h"
#include "tasks/Task.h"
#include "tasks/TaskMng.h"
#include "tasks/TaskWaitRun.h"
#include "widgets/lists/SidePreviewIF.h"

#include <QtWidgets/QWidget>
#include <cstdint>
#include <memory>

namespace kavio {

class SideFilePreview : public QWidget, public SidePreviewIF {
    Q_OBJECT

public:
    explicit SideFilePreview(QWidget* parent = nullptr);
    ~SideFilePreview() override;

    // --- SidePreviewIF
    // Clears the preview (SetFile with none) and answers True.
    bool AcceptFile(const KavioFileRef& file) override;
    KavioFileRef GetTarget() const override { return target_; }
    void SetFile(const KavioFileRef& file) override;
    // Only kept and handed back.
    void SetFolder(const KavioFolderRef& folder) override { folder_ = folder; }
    QWidget* ViewObject() override { return this; }
    KavioFolderRef GetFolder() const override { return folder_; }
    // Renders the shown file again when it changed on disk since it was
    // rendered (a save, a rotation): the side bar's every update calls it.
    void UpdateFolder() override;
    // The answers of UpdateFolder's looks so far (for tests).
    int LooksAnswered() const { return looksAnswered_; }

    // Shows the picture and repaints the whole control.
    Q_INVOKABLE virtual void SetImg(kavio::Picture picture);
    // The rendering tasks' hand-over, called by name on the main thread:
    // the picture of the rendering made by the SetFile numbered `serial`,
    // shown only while that is the latest (a late picture of an item no
    // longer shown is dropped).
    Q_INVOKABLE void SetRendered(kavio::Picture picture, qint64 serial);
    // The number of the latest SetFile (from 1), for its rendering task.
    qint64 RenderSerial() const { return serial_; }
    Picture CurrentImg() const { return currentImg_; }

    // The manager the renderings run on; null (the default) is the shared
    // background manager (ModelBackground::BackGround).
    void SetTaskManager(std::shared_ptr<TaskMng> manager) { manager_ = std::move(manager); }
    // The rendering task made by the last SetFile, while it exists.
    TaskRef LastTask() const { return lastTask_.lock(); }

    // The side of the icon placeholder: the largest multiple of 16 not above
    // the control's smaller side, within 16 to 128.
    static int64_t IconSide(int64_t width, int64_t height);

protected:
    void paintEvent(QPaintEvent* event) override;
    // A placeholder follows the control's size (it may be shown before the
    // window has its layout); a rendered picture stays as rendered.
    void resizeEvent(QResizeEvent* event) override;

private:
    Picture Placeholder(const KavioFileRef& file) const;
    TaskRef MakeTask(const KavioFileRef& file);

    std::shared_ptr<TaskWaitRun> waiter_;
    KavioFileRef target_;
    KavioFolderRef folder_;
    Picture currentImg_;
    bool showsPlaceholder_ = false;
    std::shared_ptr<TaskMng> manager_;
    std::weak_ptr<Task> lastTask_;
    qint64 serial_ = 0;
    FileIdentity rendered_; // the shown file as its rendering was asked
    bool renderedKnown_ = false; // rendered_ has come from its worker
    bool looking_ = false;       // a look of UpdateFolder's is under way
    int looksAnswered_ = 0;
    // Reads the identity of what the shown file's `item` leads to on a
    // worker and hands it to `then` on the main thread, unless another
    // SetFile came.
    void LookAtFile(const FolderItem& item, std::function<void(const FileIdentity&)> then);
};

} // namespace kavio
