/*
 * Renders one file's thumbnail over a styled background and hands it to the side preview. RunTask
 * copies the file item and the output under the mutex, then checks and renders from these copies
 * without holding it. TaskCanceled clears the shared originals, so a run that starts afterwards
 * finds no output and ends with an error.
 */
#include "folderview/panels/TSideBarPreview.h"

#include "messages/MC.h"
#include "model/KavioFile.h"
#include "picture/edit/PicEditServices.h"
#include "platform/files/BasicFileInfo.h"
#include "viewers/FolderViewerMng.h"

#include <QtGui/QPainter>
#include <cmath>

namespace kavio {

TSideBarPreview::TSideBarPreview(const FolderItem& file, SideFilePreview* output, const StyleSnapshot& style) {
    // Whether the file is there is asked by the run, on its worker.
    if (file.IsNull() || !output) {
        SetVisible(false); // not set up: no name, not shown; the run fails
        return;
    }
    item_ = file;
    output_ = SidePreviewOutput::For(output);
    style_ = style;
    // Kept apart from output_, which a cancellation resets: the size getters and Render read these
    // without the lock.
    outWidth_ = output_.width;
    outHeight_ = output_.height;
    outScale_ = output_.scale;
    SetTaskName(MC::Act_LoadPreview());
    SetTaskInfo(MC::Waiting_r());
}

void TSideBarPreview::TaskCanceled() {
    std::lock_guard lock(mutex_);
    item_ = FolderItem();
    output_ = SidePreviewOutput();
}

Variant TSideBarPreview::RunTask(const Variant&) {
    const bool skipNonImages = FolderViewerMng::ShouldSkipViewNonImgThumb();
    SetTaskInfo(MC::FillMsg(MC::Msg_Doing_r(), MC::Act_LoadPreview()));
    FolderItem item;
    SidePreviewOutput output;
    {
        std::lock_guard lock(mutex_);
        item = item_;
        output = output_;
    }
    if (BasicFileInfo::CheckBasicalFileErr(item) || !output.IsSet()) {
        // Called with the mutex released, since TaskCanceled locks the same mutex and it is not
        // recursive.
        ReqCancel();
        SetErrorCode(ErrorNoFile);
        SetHasError(true);
        return Variant();
    }
    const Picture picture = Render(item, skipNonImages);
    if (picture) output.Deliver(picture);
    std::lock_guard lock(mutex_);
    item_ = FolderItem();
    return Variant();
}

Picture TSideBarPreview::Render(const FolderItem& item, bool skipNonImages) const {
    // Points become whole device pixels: 200 points at scale 1.5 give 300. A side below one pixel
    // ends the rendering before a picture is created.
    const int64_t w = int64_t(std::trunc(outScale_ * double(outWidth_)));
    const int64_t h = int64_t(std::trunc(outScale_ * double(outHeight_)));
    if (w < 1 || h < 1) {
        Log(QStringLiteral("the control has no room: nothing rendered"));
        return nullptr;
    }
    Picture picture = PictureObject::Create(w, h, 32);
    QPainter g(&picture->Image());
    style_.FillRect(g, 0, 0, w, h);
    const KavioFileRef file = KavioFile::New(item);
    // An image is painted whatever the setting; another file only when skipping is off. A skipped
    // file still yields the plain background, which is delivered and so replaces the previous
    // preview.
    if (BasicFileInfo::FInfo_IsImageFile(file->TrueFolderItem()) || !skipNonImages) {
        PicEditServices::PaintPicture(&g, file->Preview(int(w), int(h), false), 1.0);
    }
    return picture;
}

} // namespace kavio
