#include "viewers/status/PictureViewerStatus.h"

#include "core/archive/DictionaryServices.h"
#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "messages/MC.h"
#include "model/ModelClasses.h"
#include "picture/edit/MPicMng.h"
#include "runtime/RuntimeException.h"
#include "tasks/Task.h"
#include "tasks/TaskMng.h"
#include "viewers/PictureViewerMng.h"
#include "viewers/PictureViewerSettings.h"
#include "viewers/status/PictureStandIn.h"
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

// The worker that reads the pictures shown first by their stand-ins.
const std::shared_ptr<TaskMng>& LoadingWorker() {
    static const std::shared_ptr<TaskMng> worker = TaskMng::Create(1, 5); // the user waits for it
    return worker;
}

} // namespace

PictureViewerStatus::~PictureViewerStatus() { LogMng::AddToLog(kPictureStatusSender, QStringLiteral("Closed")); }

EditablePictureRef PictureViewerStatus::GetImg() {
    if (EditablePictureRef made = Img()) return made;
    std::lock_guard read(readMutex_);
    if (EditablePictureRef made = Img()) return made; // read meanwhile on the other thread
    if (!File) throw NilObjectException(QStringLiteral("PictureViewerStatus.GetImg: the tab has no file"));
    const FolderItem item = File->GetFolderItem();
    // Read again (after a release) the way it was read first.
    const PictureFileReading reading = PictureViewerMng::PictureReading();
    const Picture picture = File->Exists() ? PictureViewerMng::OpenPicture(item, reading) : nullptr;
    auto made = std::make_shared<EditablePicture>(PictureViewerSettings::MaxUndoCount(), picture, item, reading);
    std::lock_guard lock(imgMutex_);
    img_ = made;
    return img_;
}

bool PictureViewerStatus::ShowStandIn(QSize view, std::function<void()> loaded) {
    if (read_.load() == Read::kRunning) return standIn_ != nullptr;
    if (read_.load() == Read::kEnded || Img() || !File) return false;
    const PictureStandInPlan plan = PlanPictureStandIn(File->GetFolderItem(), view);
    if (plan.IsNull()) return false;
    read_ = Read::kRunning;
    // Weak until the read starts: a tab closed before it is not read.
    const std::weak_ptr<PictureViewerStatus> weak = std::static_pointer_cast<PictureViewerStatus>(shared_from_this());
    LoadingWorker()->AddTask(std::make_shared<TCall>(
        [weak, loaded = std::move(loaded)] {
            const auto self = weak.lock();
            if (!self) return; // the tab is gone
            try {
                self->GetImg();
            } catch (...) {
                // The main thread's next GetImg tries again and reports it.
                ErrMng::LogCaught(kPictureStatusSender, QStringLiteral("background read"));
            }
            // The status goes on the main thread, where its last holder may
            // let it go.
            MainThreadCallbackExecutor::Post([self, loaded] {
                self->read_ = Read::kEnded;
                self->standIn_ = nullptr;
                if (loaded) loaded();
            });
        },
        QString()));
    // The full read has started; the stand-in is decoded meanwhile, on the
    // other core. Without one (neither a JPEG nor a PNG, or unreadable) the
    // caller's GetImg waits for that read.
    const PictureStandIn standIn = ReadPictureStandIn(plan);
    standIn_ = standIn.picture;
    standInFullSize_ = standIn.fullSize;
    return standIn_ != nullptr;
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

QString PictureViewerStatus::GetDisplayName() const {
    if (!File) return MC::Msg_FileNotFound();
    const QString name = File->DisplayName();
    // A file gone from its place keeps the name it was last seen under.
    return name.isEmpty() ? File->LastKnownItem().DisplayName() : name;
}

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
