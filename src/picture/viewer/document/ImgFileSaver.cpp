#include "picture/viewer/document/ImgFileSaver.h"

#include "core/errors/ErrMng.h"
#include "core/errors/ModMessage.h"
#include "export/types/FileTypeMng.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "messages/MC.h"
#include "model/ModelBackground.h"
#include "picture/edit/KavioImgSaveMng.h"
#include "picture/edit/SaveFailureText.h"
#include "picture/edit/TSavePicture.h"
#include "runtime/RuntimeException.h"
#include "runtime/SaveAsDialog.h"
#include "tasks/AppQuitLocker.h"

#include <mutex>

namespace kavio {

namespace {

// What a tab's save task reports to its saver: the file it finally wrote
// (the target, or the place its own location dialog chose), or why none.
struct SaveOutcome {
    std::mutex mutex;
    FolderItem chosen;
    SaveEnd end;
};

// The save task of a tab: TSavePicture, writing over the tab's file only
// while it is still the file the picture stands for (when `check`: checked
// before the picture is encoded, and again just before the new file takes
// its name, since another program may put its own file there meanwhile),
// noting the file it wrote as the tab's new one, and reporting where it
// wrote or why it did not.
class TSaveTabPicture : public TSavePicture {
public:
    TSaveTabPicture(const Picture& picture, const FolderItem& target, std::shared_ptr<KavioGraphicsExporter> writer,
                    std::shared_ptr<SaveOutcome> outcome, std::shared_ptr<TabFileIdentity> identity, bool check,
                    ImgFileSaver::BeforeWrite beforeWrite)
        : TSavePicture(picture, target, std::move(writer)), outcome_(std::move(outcome)),
          identity_(std::move(identity)), check_(check), beforeWrite_(std::move(beforeWrite)) {}

protected:
    Picture RunPictureTask(const Picture& picture) override {
        const FolderItem target = ParamLocation();
        Note([&](SaveEnd& end) { end.target = target; });
        asked_ = target;
        // What the disk says of the target is asked here, on the save's
        // worker: a disk that does not answer holds the save, not the window.
        if (check_ && !target.IsNull() && !target.Stat().exists) {
            Note([](SaveEnd& end) { end.failure = SaveEnd::Failure::Gone; });
            SetErrorCode(ErrorTargetChanged);
            return nullptr;
        }
        if (const ItemPermissions::Refusal refused = TargetRefusal(target);
            refused != ItemPermissions::Refusal::None) {
            Note([&](SaveEnd& end) {
                end.failure = SaveEnd::Failure::Refused;
                end.fileRefused = IsFileRefusal(refused);
            });
            SetErrorCode(ErrorCannotWrite);
            return nullptr;
        }
        if (beforeWrite_) beforeWrite_(target);
        if (!TargetStillAsRead(target)) {
            SetErrorCode(ErrorTargetChanged);
            NoteChanged();
            return nullptr;
        }
        Picture result;
        try {
            result = TSavePicture::RunPictureTask(picture);
        } catch (const UnsupportedFormatException&) {
            NoteFailure(SaveEnd::Failure::UnwritableType, 0, QString());
            throw;
        } catch (const std::exception& e) {
            NoteFailure(SaveEnd::Failure::WriteFailed, 0, ErrMng::MessageOf(e));
            throw;
        }
        if (ErrorCode() == ErrorTargetChanged) NoteChanged();
        if (ErrorCode() == ErrorNoPicture) NoteFailure(SaveEnd::Failure::UnwritableType, 0, QString());
        if (ErrorCode() == ErrorEditRaised)
            NoteFailure(SaveEnd::Failure::WriteFailed, WriteErrno(), WriteFailure(), WriteRefusedByFile());
        if (ErrorCode() != ErrorNone) return result;
        FolderItem written;
        {
            std::lock_guard lock(outcome_->mutex);
            written = outcome_->chosen.IsNull() ? target : outcome_->chosen;
            outcome_->end.written = written;
            outcome_->end.failure = SaveEnd::Failure::None;
        }
        // The tab's file is now the one just written.
        if (identity_) identity_->Set(FileIdentity::Of(written));
        return result;
    }
    // The tab's file is checked; a place the location dialog chose instead
    // is the user's choice. Called during the run, on its thread.
    bool TargetStillAsRead(const FolderItem& target) const override {
        return !check_ || !identity_ || target != asked_ || identity_->StillAt(target);
    }
    bool SettingRequested(const Picture& picture) override {
        if (!TSavePicture::SettingRequested(picture)) return false;
        const FolderItem chosen = ParamLocation();
        std::lock_guard lock(outcome_->mutex);
        outcome_->chosen = chosen;
        return true;
    }

private:
    template <class F>
    void Note(const F& change) {
        std::lock_guard lock(outcome_->mutex);
        change(outcome_->end);
    }
    // On the worker: what stands at the target now is read here, so that an
    // Overwrite answer takes it without asking the disk on the main thread.
    void NoteChanged() {
        const FileIdentity found = FileIdentity::Of(asked_);
        Note([&](SaveEnd& end) {
            end.failure = SaveEnd::Failure::ChangedOnDisk;
            end.found = found;
        });
    }
    // The target may be another place by now (the location dialog's).
    void NoteFailure(SaveEnd::Failure failure, int err, const QString& why, bool fileRefused = false) {
        const FolderItem target = ParamLocation();
        Note([&](SaveEnd& end) {
            end.failure = failure;
            end.err = err;
            end.why = why;
            end.fileRefused = fileRefused;
            if (!target.IsNull()) end.target = target;
        });
    }

    std::shared_ptr<SaveOutcome> outcome_;
    std::shared_ptr<TabFileIdentity> identity_;
    const bool check_;
    const ImgFileSaver::BeforeWrite beforeWrite_;
    FolderItem asked_; // the target the save was asked for; set and read by the run
};

// Saves go to a worker of their own at the main thread's level: the user
// waits for them, and a conversion or a gallery on the shared background
// worker never holds one up (nor a quit that waits for it).
void QueueSave(const TaskRef& save) { ModelBackground::Saves()->AddTask(save); }

// The same pixels in a picture object of its own: the tab may change the
// resolution of its object (a release writes it at 72 dpi) while the save
// reads this one on its worker.
Picture SnapshotOf(const Picture& picture) { return PictureObject::Duplicate(picture); }

} // namespace

ImgFileSaver::ImgFileSaver() = default;
ImgFileSaver::~ImgFileSaver() = default;

bool ImgFileSaver::Save(const Picture& picture, Ended ended) {
    if (DestF.IsNull()) return false;
    if (!CanWriteFormatOf(DestF)) {
        SaveFailureText::TellSaveFailed(SaveFailureText::UnwritableType(DestF));
        return false;
    }
    return PrQueue(picture, nullptr, true, std::move(ended));
}

bool ImgFileSaver::CanWriteFormatOf(const FolderItem& file) {
    const QString macType = FileTypeMng::GetImgFileMacType(file.NativePath()).trimmed();
    if (macType.isEmpty()) return false;
    try {
        KavioGraphicsExporter writer(macType);
        return true;
    } catch (const UnsupportedFormatException&) {
        return false; // GIF
    }
}

bool ImgFileSaver::SaveAs(const Picture& picture, Ended ended) {
    const QString name = DestF.IsNull() ? QString() : DestF.DisplayName();
    SaveAsDialog dialog;
    if (!DestF.IsNull()) {
        dialog.InitialDirectory = DestF.Parent();
        dialog.SuggestName(DestF.NameBytes());
    }
    dialog.PromptText = MC::FillMsg(MC::Msg_Specify(), MC::SaveDir());
    dialog.Filter = KavioImgSaveMng::GetFilters(name);
    DestF = dialog.ShowModal();
    if (DestF.IsNull()) return false;
    // An empty type gives the writer's default format; one it cannot write
    // raises.
    const QString macType = FileTypeMng::GetImgFileMacType(DestF.NativePath()).trimmed();
    auto writer = std::make_shared<KavioGraphicsExporter>(macType);
    return PrQueue(picture, std::move(writer), false, std::move(ended));
}

bool ImgFileSaver::PrQueue(const Picture& picture, std::shared_ptr<KavioGraphicsExporter> writer, bool check,
                           Ended ended) {
    auto outcome = std::make_shared<SaveOutcome>();
    auto task = std::make_shared<TSaveTabPicture>(SnapshotOf(picture), DestF, std::move(writer), outcome, Identity,
                                                  check, beforeWrite_);
    task->SetSource(Source);
    // Let go when the save has ended, or with the task when it never runs.
    auto quitLock = std::make_shared<std::shared_ptr<AppQuitLocker>>(AppQuitLocker::Create());
    task->SetOnFinish([outcome, ended = std::move(ended), quitLock] {
        quitLock->reset();
        SaveEnd end;
        {
            std::lock_guard lock(outcome->mutex);
            end = outcome->end;
        }
        if (ended) ended(end);
    });
    saveTask_ = task;
    QueueSave(task);
    return true;
}

void ImgFileSaver::TellCannotWrite(const FolderItem& target, bool byFile) {
    // What refuses is named: the file (locked, or another user's in a
    // sticky folder), or the folder that would take the new file.
    const QString why = byFile
                            ? MC::FillMsg(MC::Msg_FileAction_CannotWriteFile(), target.DisplayName())
                            : MC::FillMsg(MC::Msg_FileAction_CannotWriteDir(), target.Parent().DisplayName());
    ModMessage::Msg_ShowMessage(MC::FillMsg(MC::Msg_Fail(), MC::Act_SaveImg()),
                                why + QChar(13) + MC::Msg_FileAction_UseSaveAs(), MC::OK(), QString(), 3);
}

} // namespace kavio
