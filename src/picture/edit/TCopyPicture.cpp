/*
 * Copies the picture handed in as the run's parameter and answers the copy as the run's result.
 */
#include "picture/edit/TCopyPicture.h"

#include "messages/MC.h"
#include "picture/edit/PicEditClasses.h"
#include "picture/edit/PicEditServices.h"

namespace kavio {

TCopyPicture::TCopyPicture() {
    PicEditClasses::RegisterClasses();
    SetTaskName(MC::Act_CopyImg());
}

Variant TCopyPicture::RunTask(const Variant& param) {
    SetTaskInfo(MC::Running_r());
    const Picture picture = param.IsObject() ? param.ObjectAs<PictureObject>() : nullptr;
    if (!picture) return Variant();
    // A failed copy still runs on to progress 100 and answers a null picture; the error code and
    // the task text mark the failure.
    Picture copy = PicEditServices::CopyPicture(picture, false);
    SetTaskInfo(copy ? MC::Finished() : MC::Error());
    if (!copy) SetErrorCode(ErrorNoCopy);
    SetProgress(100);
    return Variant(copy);
}

} // namespace kavio
