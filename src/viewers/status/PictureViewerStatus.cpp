#include "viewers/status/PictureViewerStatus.h"

#include "core/archive/DictionaryServices.h"
#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "messages/MC.h"
#include "model/ModelClasses.h"
#include "picture/edit/MPicMng.h"
#include "runtime/RuntimeException.h"
#include "viewers/PictureViewerMng.h"
#include "viewers/PictureViewerSettings.h"
#include "viewers/status/StoredValue.h"

#include <mutex>

namespace kavio {

namespace {

const QString kPictureStatusSender = QStringLiteral("PictureViewerStatus");

namespace PictureKey {
const QString File = QStringLiteral("File");
const QString ImgSize = QStringLiteral("ImgSize");
const QString InfoText = QStringLiteral("InfoText");
const QString ScrollPosition = QStringLiteral("ScrollPosition");
const QString Selection = QStringLiteral("Selection");
} // namespace PictureKey

void RegisterFileClass() {
    static std::once_flag once;
    std::call_once(once, [] { ModelClasses::RegisterArchiveClasses(); });
}

// A picture of the tab's own with the same pixels and resolution.
Picture OwnCopy(const Picture& picture) {
    if (!picture) return nullptr;
    return PictureObject::FromImage(picture->Image().copy(), picture->HorizontalResolution(),
                                    picture->VerticalResolution(), picture->Depth(), picture->HasAlphaChannel());
}

// The stored value, which must be there (KeyNotFoundException otherwise).
Variant Required(const DictionaryRef& d, const QString& key) { return d->Value(key); }

QString StoredText(const Variant& value) {
    if (value.VarType() != Variant::TypeString) throw TypeMismatchException(QStringLiteral("not a String"));
    return value.StringValue();
}

} // namespace

PictureViewerStatus::~PictureViewerStatus() { LogMng::AddToLog(kPictureStatusSender, QStringLiteral("Closed")); }

EditablePictureRef PictureViewerStatus::GetImg() {
    std::lock_guard lock(imgMutex_);
    if (img_) return img_;
    if (!File) throw NilObjectException(QStringLiteral("PictureViewerStatus.GetImg: the tab has no file"));
    const FolderItem item = File->GetFolderItem();
    // Read again (after a release) the way it was read first.
    const PictureFileReading reading = PictureViewerMng::PictureReading();
    const Picture picture = File->Exists() ? PictureViewerMng::OpenPicture(item, reading) : nullptr;
    img_ = std::make_shared<EditablePicture>(PictureViewerSettings::MaxUndoCount(), picture, item, reading);
    return img_;
}

EditablePictureRef PictureViewerStatus::Img() const {
    std::lock_guard lock(imgMutex_);
    return img_;
}

PictureViewerEditorRef PictureViewerStatus::GetEditor() {
    std::lock_guard lock(editorMutex_);
    if (!editor_) {
        auto self = std::static_pointer_cast<PictureViewerStatus>(shared_from_this());
        editor_ = PictureViewerMng::NewEditor(self);
    }
    return editor_;
}

void PictureViewerStatus::ReleaseImg() {
    if (const EditablePictureRef img = Img()) img->Release();
}

Picture PictureViewerStatus::GetThumbnail() const {
    if (thumbnail_) return thumbnail_;
    if (File) {
        thumbnail_ = OwnCopy(File->Preview(true, false, 1.0));
        if (!thumbnail_) thumbnail_ = OwnCopy(File->Icon(false));
    }
    if (!thumbnail_) thumbnail_ = MPicMng::NewMPicture(250, 250, 32, 1, 1);
    return thumbnail_;
}

QString PictureViewerStatus::GetDisplayName() const { return File ? File->DisplayName() : MC::Msg_FileNotFound(); }

// ---------------------------------------------------------------- archive

QByteArray PictureViewerStatus::Archive() const {
    RegisterFileClass();
    const DictionaryRef d = DictionaryServices::CreateSignedDict(*this);
    d->SetValue(PictureKey::File, Variant(File));
    d->SetValue(PictureKey::ImgSize, ImgSize);
    d->SetValue(PictureKey::InfoText, InfoText);
    d->SetValue(PictureKey::ScrollPosition, Variant::FromBytes(ScrollPosition.StringValue(true)));
    d->SetValue(PictureKey::Selection, Variant::FromBytes(Selection.StringValue(true)));
    return DictionaryServices::Dictionary_Description(d);
}

void PictureViewerStatus::InitWithArchive(const QByteArray& archive) {
    try {
        RegisterFileClass();
        const DictionaryRef d = DictionaryServices::InitSignedDictWithArchive(*this, archive);
        if (!d) throw TypeMismatchException(QStringLiteral("not a dictionary archive"));
        const auto file = Required(d, PictureKey::File).ObjectAs<KavioFile>();
        if (!file) throw TypeMismatchException(QStringLiteral("the stored file is no file object"));
        File = file;
        ImgSize = StoredValue::Double(Required(d, PictureKey::ImgSize));
        InfoText = StoredText(Required(d, PictureKey::InfoText));
        ScrollPosition.SetStringValue(true, StoredValue::Bytes(Required(d, PictureKey::ScrollPosition)));
        Selection.SetStringValue(true, StoredValue::Bytes(Required(d, PictureKey::Selection)));
        Icon = File->Icon(true);
    } catch (const std::exception& e) {
        ErrMng::LogError(kPictureStatusSender, QStringLiteral("アーカイブの展開に失敗しました"));
        LogMng::AddToLog(kPictureStatusSender, ErrMng::MessageOf(e));
    }
}

} // namespace kavio
