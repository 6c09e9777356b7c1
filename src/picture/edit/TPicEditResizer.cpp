/*
 * Resizes a picture with one stored setting, supplied by the constructor, the dialog or an
 * archive. The dialog and archive steps change paramResizer_ under mutex_; the run takes a copy of
 * it and hands that the picture. Failures of the run end as error codes, those of reading an
 * archive as log lines.
 */
#include "picture/edit/TPicEditResizer.h"

#include "core/archive/DictionaryServices.h"
#include "core/errors/ErrMng.h"
#include "messages/MC.h"
#include "picture/edit/PicEditClasses.h"
#include "picture/edit/PicEditDialogs.h"

#include <exception>

namespace kavio {

namespace {
const QString kTPicEditResizerSender = QStringLiteral("TPicEditResizer");
} // namespace

TPicEditResizer::TPicEditResizer(const Picture& picture, std::optional<PictureResizer> resizer)
    : paramResizer_(resizer ? *resizer
                            : PictureResizer(100, 100, PictureResizer::Stretch, PictureResizer::Percent,
                                             PictureResizer::None)),
      paramImg_(picture) {
    PicEditClasses::RegisterClasses();
    SetTaskName(MC::Act_AdjustSize());
}

// Answers a copy made under the lock, so the run can resize without holding mutex_, and a setting
// replaced meanwhile does not reach it.
PictureResizer TPicEditResizer::ParamResizer() const {
    std::lock_guard lock(mutex_);
    return paramResizer_;
}

bool TPicEditResizer::SettingRequested(const Picture& picture) {
    auto dialog = PicEditDialogs::NewSettingDialog(PicEditDialogs::PictureResizer(), kTPicEditResizerSender);
    if (!dialog) return false;
    dialog->ShowWithPreviwPicture(picture, nullptr);
    // Fetched before the dialog is closed; a null dictionary covers Cancel as well as OK without
    // settings.
    const DictionaryRef settings = dialog->IsUserAnserOk() ? dialog->GetSettingDict() : nullptr;
    dialog->CloseSetting();
    if (!settings) return false;
    if (settings->HasKey(QStringLiteral("Resizer"))) {
        const QByteArray archive = settings->Value(QStringLiteral("Resizer")).ToBytes();
        std::lock_guard lock(mutex_);
        // Nothing is caught here, unlike in InitTaskWithArchive: an archive that raises reaches
        // the caller, after the dialog has closed.
        paramResizer_.InitWithArchive(archive);
    }
    return true;
}

Picture TPicEditResizer::RunPictureTask(const Picture& picture) {
    const Picture held = paramImg_.Get();
    const Picture source = held ? held : picture;
    if (!source) {
        SetErrorCode(ErrorNoPicture);
        return nullptr;
    }
    SetTaskInfo(MC::FillMsg(MC::Msg_Doing_r(), MC::Act_AdjustSize()));
    Picture result = ParamResizer().Resize(source);
    if (!result) {
        SetErrorCode(ErrorNoResult);
        return nullptr;
    }
    ReportFinished();
    // Only success forgets the picture: after a refused size the constructor's picture is still
    // held for the next run.
    paramImg_.Forget();
    return result;
}

DictionaryRef TPicEditResizer::ArchiveTask() const {
    DictionaryRef d = DictionaryServices::CreateSignedDict(*this);
    d->SetValue(QStringLiteral("Resizer"), Variant::FromBytes(ParamResizer().Archive()));
    d->SetValue(QStringLiteral("ArchiveInfoText"), MC::Act_AdjustSize() + QStringLiteral(" "));
    return d;
}

void TPicEditResizer::InitTaskWithArchive(const DictionaryRef& settings) {
    if (!settings) return;
    if (!DictionaryServices::CheckSignedDict(settings, *this)) {
        ErrMng::LogError(kTPicEditResizerSender, QStringLiteral("Invalid SignedDict"));
        return;
    }
    try {
        // Inside the try, so a missing "Resizer" key that raises is logged like unreadable bytes.
        const QByteArray archive = settings->Value(QStringLiteral("Resizer")).ToBytes();
        std::lock_guard lock(mutex_);
        paramResizer_.InitWithArchive(archive);
    } catch (const std::exception& e) {
        ErrMng::LogError(kTPicEditResizerSender, QStringLiteral("fail to Resizer.InitWithArchive"));
        ErrMng::LogError(kTPicEditResizerSender, e);
    }
}

} // namespace kavio
