/*
 * Loads one item's preview as a task. RunTask copies the file reference under the lock, compares
 * the item's label, and lets MakePicture fetch a picture; only when there is one does HandOff post
 * a redraw. The early return, the normal end and a logged failure all pass through DropParams, so
 * a finished task does not keep the file alive.
 */
#include "folderview/window/TLoadFilePreview.h"

#include "core/errors/ErrMng.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "folderview/commands/ViewerInterface.h"
#include "messages/MC.h"
#include "platform/files/BasicFileInfo.h"
#include "viewers/FolderViewerMng.h"

namespace kavio {

namespace {
const QString kSender = QStringLiteral("TLoadPreview");
} // namespace

// The parameter has been moved from by the time item_ is set, so item_ reads file_. This needs
// file_ to stay declared before item_.
TLoadFilePreview::TLoadFilePreview(KavioFileRef file, std::weak_ptr<ViewerInterface> vif, bool isEntireRedraw,
                                   double scale)
    : file_(std::move(file)), vif_(std::move(vif)), item_(file_ ? file_->LastKnownItem() : FolderItem()),
      isEntireRedraw_(isEntireRedraw), scale_(scale) {
    SetVisible(false); // preview loading never shows in the progress window
}

KavioFileRef TLoadFilePreview::ParamKF() const {
    std::lock_guard lock(mutex_);
    return file_;
}

Variant TLoadFilePreview::RunTask(const Variant&) {
    try {
        SetTaskName(MC::Act_LoadPreview());
        SetTaskInfo(MC::Running_r());
        const KavioFileRef file = ParamKF();
        if (!file || !file->Exists()) {
            SetTaskInfo(MC::CancelStop());
            DropParams();
            return Variant();
        }
        // The label the cell draws, read here with its picture.
        const FolderItem item = file->GetFolderItem();
        // The known label is taken before the second call reads it again; a difference marks the
        // cell even if no picture follows.
        const int64_t drawn = BasicFileInfo::FInfo_KnownFileLabel(item);
        if (BasicFileInfo::FInfo_GetFileLabel(item) != drawn) {
            if (const KavioFileViewRef cell = file->FileView()) cell->Update();
        }
        if (MakePicture(file)) {
            if (const KavioFileViewRef cell = file->FileView()) cell->Update();
            madePicture_.store(true);
            HandOff(file);
        }
        SetTaskInfo(MC::Finished());
    } catch (const std::exception& e) {
        ErrMng::LogError(kSender, QStringLiteral("読み込み処理においてエラーが発生しました：") + ErrMng::MessageOf(e));
    }
    DropParams();
    return Variant();
}

Picture TLoadFilePreview::MakePicture(const KavioFileRef& file) const {
    Picture picture;
    if (file->GetFolderItem().IsFolder() && FolderViewerMng::ShouldLoadPreviewFolder())
        picture = file->PreviewFolder(true, scale_);
    // Also reached when a folder's composite preview comes back empty.
    if (!picture) picture = file->Preview(true, true, scale_);
    return picture;
}

void TLoadFilePreview::HandOff(KavioFileRef file) const {
    std::weak_ptr<ViewerInterface> vif;
    {
        std::lock_guard lock(mutex_);
        vif = vif_;
    }
    // Saves a pointless post. The lock inside the posted call still decides, because the
    // controller may go away in between.
    if (vif.expired()) return;
    const bool entire = isEntireRedraw_;
    MainThreadCallbackExecutor::Post([vif = std::move(vif), file = std::move(file), entire] {
        const ViewerInterfaceRef controller = vif.lock();
        if (!controller) return;
        if (entire) controller->Redraw();
        else controller->RequestFileViewRedraw(file);
    });
}

// Afterwards ParamKF answers null, while ParamItem keeps its value.
void TLoadFilePreview::DropParams() {
    std::lock_guard lock(mutex_);
    file_.reset();
    vif_.reset();
}

} // namespace kavio
