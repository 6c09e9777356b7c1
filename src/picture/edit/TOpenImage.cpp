/*
 * Loads one image file into a picture as a task. A run first settles on a file, the stored one or
 * else the parameter's, then gives it to the platform loader and answers what comes back. The
 * stored file is shared state that a run may replace, so it is read and written under the mutex,
 * and an archive holds whichever file is current.
 */
#include "picture/edit/TOpenImage.h"

#include "messages/MC.h"
#include "picture/edit/OpenPictureSetting.h"
#include "picture/edit/PicEditClasses.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/FolderItemObject.h"

namespace kavio {

TOpenImage::TOpenImage(const FolderItem& file, std::optional<PictureFileReading> reading)
    : paramF_(file), reading_(reading) {
    PicEditClasses::RegisterClasses();
    SetTaskName(MC::Act_OpenFile());
    SetTaskInfo(MC::Waiting_r());
}

FolderItem TOpenImage::ParamF() const {
    std::lock_guard lock(mutex_);
    return paramF_;
}

Variant TOpenImage::RunTask(const Variant& param) {
    FolderItem file = ParamF();
    // A true answer means the file cannot be used. The checks work on a local copy and the lock
    // covers just the assignment, so a slow disk does not block callers of ParamF.
    if (BasicFileInfo::CheckBasicalFileErr(file)) {
        if (const FolderItem given = FolderItemObject::FromVariant(param); !given.IsNull()) {
            file = given;
            std::lock_guard lock(mutex_);
            paramF_ = file;
        }
    }
    // Checked again because two cases end here: the parameter held no file, or the file it held is
    // unusable too.
    if (BasicFileInfo::CheckBasicalFileErr(file)) {
        SetErrorCode(ErrorNoFile);
        return Variant();
    }
    SetTaskInfo(MC::FillMsg(MC::Opening_r(), file.DisplayName()));
    // Read by the bytes of its path: a name that is no UTF-8 opens as well.
    QString whyNot;
    const Picture picture = OSLib::OpenAsPicture(file, reading_.value_or(OpenPictureSetting::Reading()), &whyNot);
    if (!picture) {
        Log(QStringLiteral("No picture from ") + file.NativePath() +
            (whyNot.isEmpty() ? QString() : QStringLiteral(": ") + whyNot));
        SetErrorCode(ErrorNoPicture);
    }
    SetProgress(100);
    return Variant(picture);
}

DictionaryRef TOpenImage::ArchiveTask() const {
    const FolderItem file = ParamF();
    if (file.IsNull()) return nullptr;
    DictionaryRef d = Dictionary::Create();
    d->SetValue(QStringLiteral("Class:TOpenImage"), true);
    // The path as the bytes it is, so any file name comes back.
    d->SetValue(QStringLiteral("ParamF"), Variant::FromBytes(file.PathBytes()));
    return d;
}

void TOpenImage::InitTaskWithArchive(const DictionaryRef& settings) {
    if (!settings || !settings->HasKey(QStringLiteral("Class:TOpenImage"))) return;
    // Decoded before the lock is taken, which then covers just the assignment.
    const FolderItem file = FolderItem::FromNativeBytes(settings->Value(QStringLiteral("ParamF")).ToBytes());
    std::lock_guard lock(mutex_);
    paramF_ = file;
}

} // namespace kavio
