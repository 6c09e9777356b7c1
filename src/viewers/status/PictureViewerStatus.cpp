#include "viewers/status/PictureViewerStatus.h"

#include "core/archive/DictionaryServices.h"
#include "core/errors/ErrMng.h"
#include "core/errors/LeftOutFiles.h"
#include "core/errors/LogMng.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "messages/MC.h"
#include "model/ModelClasses.h"
#include "picture/edit/MPicMng.h"
#include "platform/desktop/ThumbnailService.h"
#include "platform/imaging/ImageFile.h"
#include "platform/imaging/ImageMetadata.h"
#include "platform/imaging/PageCount.h"
#include "platform/imaging/SharedDecode.h"
#include "runtime/RuntimeException.h"
#include "tasks/Task.h"
#include "tasks/TaskMng.h"
#include "viewers/PictureViewerMng.h"
#include "viewers/PictureViewerSettings.h"
#include "viewers/status/PictureReadPlan.h"
#include "viewers/status/StoredValue.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QPainter>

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
Picture OwnCopy(const Picture& picture) { return PictureObject::Duplicate(picture, true); }

// The stored value, which must be there (KeyNotFoundException otherwise).
Variant Required(const DictionaryRef& d, const QString& key) { return d->Value(key); }

QString StoredText(const Variant& value) {
    if (value.VarType() != Variant::TypeString) throw TypeMismatchException(QStringLiteral("not a String"));
    return value.StringValue();
}

// The worker that reads pictures off the main thread: the user waits for
// them, so it keeps the main thread's level.
const std::shared_ptr<TaskMng>& LoadingWorker() {
    static const std::shared_ptr<TaskMng> worker = TaskMng::Create(1, TaskMng::kUserWaits);
    return worker;
}

// The worker that learns the size of pictures not shown yet (a tab's
// information) from their headers: nobody waits for it.
const std::shared_ptr<TaskMng>& HeaderWorker() {
    static const std::shared_ptr<TaskMng> worker = TaskMng::Create(1);
    return worker;
}

// What the file holds beside its pixels, kept for the picture's saves: read
// with the picture, right after it on the same thread, so that a file moved
// or replaced once its picture is read is still saved with what it held. A
// file changed during the read of its picture keeps nothing: the pixels may
// be the other file's.
std::shared_ptr<const KeptPictureMetadata> KeepMetadataOf(const FolderItem& item, const FileIdentity& asRead) {
    std::shared_ptr<const KeptPictureMetadata> kept = imaging::KeepMetadata(item, asRead);
    if (kept) imaging::ReadKeptMetadata(*kept);
    return kept;
}

// The tab preview's edge, and the preview the thumbnail cache holds for the
// file, drawn fitted into a picture of that edge; null when it holds none.
constexpr int kPreviewEdge = 256;

Picture FittedPreview(const QImage& image) {
    if (image.isNull()) return nullptr;
    Picture picture = PictureObject::CreateWithAlpha(kPreviewEdge, kPreviewEdge);
    QPainter g(&picture->Image());
    g.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QSize size = image.size().scaled(kPreviewEdge, kPreviewEdge, Qt::KeepAspectRatio).boundedTo(image.size());
    g.drawImage(QRect(QPoint((kPreviewEdge - size.width()) / 2, (kPreviewEdge - size.height()) / 2), size), image);
    return picture;
}

} // namespace

PictureViewerStatus::~PictureViewerStatus() { LogMng::AddToLog(kPictureStatusSender, QStringLiteral("Closed")); }

EditablePictureRef PictureViewerStatus::GetImg() { return ReadImg({}, nullptr); }

EditablePictureRef PictureViewerStatus::ReadImg(const PictureCopyRequest& request, Picture* copy) {
    if (EditablePictureRef made = Img()) return made;
    std::lock_guard read(readMutex_);
    if (EditablePictureRef made = Img()) return made; // read meanwhile on the other thread
    if (!File) throw NilObjectException(QStringLiteral("PictureViewerStatus.GetImg: the tab has no file"));
    const FolderItem item = File->GetFolderItem();
    // Read again (after a release) the way it was read first.
    const PictureFileReading reading = PictureViewerMng::PictureReading();
    // The file as it stands before the read: what the edits start from.
    const FileIdentity asRead = FileIdentity::Of(item);
    Picture picture;
    ReadFault fault = ReadFault::kNone;
    QSize tooLarge;
    bool damaged = false;
    try {
        if (File->Exists()) picture = PictureViewerMng::OpenPicture(item, reading, request, copy, &damaged);
    } catch (const ErrMng::KavioException& e) {
        // Larger than a picture may be: told with its size, and not tried
        // again.
        LogMng::AddToLog(kPictureStatusSender, QStringLiteral("too large: ") + item.NativePath());
        fault = ReadFault::kTooLarge;
        tooLarge = PlanPictureRead(item, reading == PictureFileReading::AsStored).fullSize;
    }
    std::optional<LeftOutFiles::Why> why;
    if (damaged) fault = ReadFault::kDamaged;
    if (!picture && fault == ReadFault::kNone) {
        fault = ReadFault::kUnread;
        why = LeftOutFiles::WhyUnreadable(item);
        if (!why && !imaging::NoDecoderReason(item).isEmpty()) why = LeftOutFiles::Why::NotAPicture;
    }
    auto made = std::make_shared<EditablePicture>(PictureViewerSettings::MaxUndoCount(), picture, item, reading);
    // How many pages the file holds: a Save over it asks before the others
    // are lost.
    if (picture) made->NoteRead(asRead, KeepMetadataOf(item, asRead), imaging::PageCount(item));
    std::lock_guard lock(imgMutex_);
    img_ = made;
    fault_ = fault;
    tooLarge_ = tooLarge;
    unread_ = why;
    return img_;
}

bool PictureViewerStatus::ReadGaveNoPicture() const {
    std::lock_guard lock(imgMutex_);
    return fault_ == ReadFault::kTooLarge || fault_ == ReadFault::kUnread;
}

QString PictureViewerStatus::ReadFaultText() const {
    ReadFault fault;
    std::optional<LeftOutFiles::Why> why;
    QSize size;
    {
        std::lock_guard lock(imgMutex_);
        fault = fault_;
        why = unread_;
        size = tooLarge_;
    }
    const QString name = GetDisplayName();
    QString reason;
    switch (fault) {
    case ReadFault::kNone: return QString();
    case ReadFault::kDamaged: return MC::FillMsg(MC::Msg_PV_PartlyShown(), name);
    case ReadFault::kTooLarge: {
        reason = size.isEmpty() ? LeftOutFiles::Reason(LeftOutFiles::Why::TooLarge)
                                : MC::FillMsg(MC::PV_NotShown_TooLarge(), QString::number(size.width()),
                                              QString::number(size.height()));
        break;
    }
    case ReadFault::kUnread: reason = why ? LeftOutFiles::Reason(*why) : MC::PV_NotShown_Damaged(); break;
    }
    return MC::FillMsg(MC::Msg_PV_NotShown(), name, reason);
}

const PictureReadPlan& PictureViewerStatus::Plan(bool* known) const {
    const bool asStored = PictureViewerSettings::ShouldUseDefaultOpenAsPicture();
    if (planFile_ != File || planAsStored_ != asStored) {
        plan_ = PictureReadPlan();
        planFile_ = File;
        planAsStored_ = asStored;
        planAsked_ = false;
        planKnown_ = false;
    }
    if (known) *known = planKnown_;
    return plan_;
}

bool PictureViewerStatus::KeepPlan(const KavioFileRef& file, bool asStored, const PictureReadPlan& plan) const {
    Plan();
    if (planFile_ != file || planAsStored_ != asStored) return false; // another file, or read another way, since
    plan_ = plan;
    planKnown_ = true;
    return true;
}

QSize PictureViewerStatus::HeaderSize() const {
    bool known = false;
    const PictureReadPlan& plan = Plan(&known);
    if (!known) AskForPlan();
    return plan.fullSize;
}

void PictureViewerStatus::AskForPlan() const {
    if (planAsked_ || !File) return;
    const std::weak_ptr<const PictureViewerStatus> weak =
        std::static_pointer_cast<const PictureViewerStatus>(weak_from_this().lock());
    if (weak.expired()) return; // a status no one shares: no window to show it in
    planAsked_ = true;
    const KavioFileRef file = File;
    const bool asStored = planAsStored_;
    HeaderWorker()->AddTask(std::make_shared<TCall>(
        [weak, file, asStored] {
            if (weak.expired()) return; // the tab is gone
            const PictureReadPlan plan = PlanPictureRead(file->GetFolderItem(), asStored);
            MainThreadCallbackExecutor::Post([weak, file, asStored, plan] {
                const auto self = std::const_pointer_cast<PictureViewerStatus>(weak.lock());
                if (!self || !self->KeepPlan(file, asStored, plan)) return;
                if (const PictureViewerRef viewer = PictureViewerMng::GetViewerFromStatus(self)) viewer->Redraw();
            });
        },
        QString()));
}

EditablePictureRef PictureViewerStatus::ImgWithoutWaiting() {
    // Never read here, nor waited for: a picture being read or brought
    // back, or one that could not be brought back, is not at hand.
    if (IsReading()) return nullptr;
    const EditablePictureRef img = Img();
    return img && img->PictureInMemory() ? img : nullptr;
}

bool PictureViewerStatus::StartReading(PictureCopyRequest copy, std::function<void()> changed) {
    if (read_.load() == Read::kRunning) return true;
    if (const EditablePictureRef img = Img()) return StartReloading(img, std::move(changed));
    if (read_.load() == Read::kEnded || !File) return false;
    bool known = false;
    const PictureReadPlan& plan = Plan(&known);
    read_ = Read::kRunning;
    readingSize_ = plan.fullSize;
    // The read learns the plan first, unless it is known already.
    planAsked_ = true;
    const KavioFileRef file = File;
    const bool asStored = planAsStored_;
    const bool learnPlan = !known;
    // Weak until the read starts: a tab closed before is not read.
    const std::weak_ptr<PictureViewerStatus> weak = std::static_pointer_cast<PictureViewerStatus>(shared_from_this());
    LoadingWorker()->AddTask(std::make_shared<TCall>(
        [weak, copy, changed, file, asStored, learnPlan] {
            auto self = weak.lock();
            if (!self) return; // the tab is gone
            // The thumbnails of this file (the side preview, the folder's
            // cell) wait for this one decode and take theirs from its copy:
            // told here, before the decode, the file's identity read on this
            // thread.
            const std::shared_ptr<imaging::SharedDecode> shared =
                imaging::SharedDecode::Announce(file->GetFolderItem());
            const auto ended = qScopeGuard([&] {
                if (shared) shared->End();
            });
            if (learnPlan) {
                // The picture's size from its header, for the zoom the
                // window shows it at while it is read.
                const PictureReadPlan plan = PlanPictureRead(file->GetFolderItem(), asStored);
                MainThreadCallbackExecutor::Post([weak, file, asStored, plan, changed] {
                    const auto status = weak.lock();
                    if (!status || !status->KeepPlan(file, asStored, plan)) return;
                    if (status->IsReading()) status->readingSize_ = plan.fullSize;
                    if (changed) changed();
                });
            }
            PictureCopyRequest request = copy;
            if (shared) {
                request.whole = [shared](const QImage& stored, int orientation, QSize storedSize) {
                    shared->Publish({stored, orientation, storedSize});
                };
            }
            // The copy as it grows goes to the window, the latest one when
            // several came before the main thread took one; a late one is
            // dropped.
            request.partial = [weak, changed](const Picture& partial) {
                const auto status = weak.lock();
                if (!status) return;
                {
                    std::lock_guard lock(status->partialMutex_);
                    status->partial_ = partial;
                    if (std::exchange(status->partialPosted_, true)) return;
                }
                MainThreadCallbackExecutor::Post([status, changed] {
                    Picture latest;
                    {
                        std::lock_guard lock(status->partialMutex_);
                        latest = std::exchange(status->partial_, nullptr);
                        status->partialPosted_ = false;
                    }
                    if (!status->IsReading()) return;
                    status->standIn_ = latest;
                    if (changed) changed();
                });
            };
            Picture made;
            try {
                self->ReadImg(request, &made);
            } catch (...) {
                // The main thread's next GetImg tries again and reports it.
                ErrMng::LogCaught(kPictureStatusSender, QStringLiteral("background read"));
            }
            // The status goes on the main thread, where its last holder may
            // let it go.
            MainThreadCallbackExecutor::Post([self = std::move(self), made, changed] {
                self->read_ = Read::kEnded;
                self->standIn_ = nullptr;
                self->pictureCopy_ = made;
                if (changed) changed();
            });
        },
        QString()));
    return true;
}

bool PictureViewerStatus::StartReloading(const EditablePictureRef& img, std::function<void()> changed) {
    const int64_t step = img->CurrentStepID();
    if (img->PictureInMemory() || step == lostStep_) return false;
    read_ = Read::kRunning;
    readingSize_ = QSize(int(img->Width()), int(img->Height()));
    const std::weak_ptr<PictureViewerStatus> weak = std::static_pointer_cast<PictureViewerStatus>(shared_from_this());
    LoadingWorker()->AddTask(std::make_shared<TCall>(
        [weak, img, step, changed] {
            auto self = weak.lock();
            if (!self) return; // the tab is gone
            bool back = false;
            try {
                // From the step's swap file, or its file read the way it was first read.
                back = img->Picture(false) != nullptr;
            } catch (...) {
                ErrMng::LogCaught(kPictureStatusSender, QStringLiteral("background reload"));
            }
            MainThreadCallbackExecutor::Post([self = std::move(self), step, back, changed] {
                if (!back) self->lostStep_ = step;
                self->read_ = Read::kEnded;
                if (changed) changed();
            });
        },
        QString()));
    return true;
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
    // Not while the loading worker brings it back: the release would wait
    // for that read, on a disk that may not answer.
    if (IsReading()) return;
    if (const EditablePictureRef img = Img()) img->Release();
}

Picture PictureViewerStatus::GetThumbnail() const {
    if (thumbnail_) return thumbnail_;
    // From what was seen of the file last: the tabs ask at every update. The
    // preview (the thumbnail cache's first) comes from the service's worker.
    if (File && !File->LastKnownExists()) {
        thumbnail_ = OwnCopy(File->Preview(true, false, 1.0)); // the picture of a missing file: nothing decoded
    } else if (File) {
        AskForPreview();
        thumbnail_ = OwnCopy(File->Icon(false));
    }
    if (!thumbnail_) thumbnail_ = MPicMng::NewMPicture(250, 250, 32, 1, 1);
    return thumbnail_;
}

void PictureViewerStatus::AskForPreview() const {
    // A tab being read or shown gets the view drawn into its thumbnail.
    if (previewAsked_ || read_.load() != Read::kNotStarted || Img()) return;
    const std::weak_ptr<const PictureViewerStatus> weak =
        std::static_pointer_cast<const PictureViewerStatus>(weak_from_this().lock());
    if (weak.expired()) return; // a status no one shares: no window to show it in
    previewAsked_ = true;
    ThumbnailService::Shared().Request(File->LastKnownTrueItem(), kPreviewEdge, [weak](int64_t, const QImage& image) {
        if (image.isNull()) return;
        MainThreadCallbackExecutor::Post([weak, image] {
            const auto self = std::const_pointer_cast<PictureViewerStatus>(weak.lock());
            if (!self || self->read_.load() != Read::kNotStarted || self->Img()) return;
            self->thumbnail_ = FittedPreview(image);
            if (const PictureViewerRef viewer = PictureViewerMng::GetViewerFromStatus(self)) viewer->Redraw();
        });
    });
}

QString PictureViewerStatus::GetDisplayName() const {
    if (!File) return MC::Msg_FileNotFound();
    // The name as last seen: the title and the window menu ask at every
    // update, and a disk that does not answer must not hold them. A file gone
    // from its place keeps the name it was last seen under.
    const QString name = File->LastKnownDisplayName();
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
