/*
 * Writes a picture to a file, asking the user for another place when the present one cannot be
 * written. A run settles picture, location and writer in that order, saves, and on success marks
 * the folder as changed and forgets picture and location. After construction the fields are
 * reached through mutex_, which is not held across a dialog or the write. The run answers nullptr
 * even on success, so the error code tells the outcome.
 */
#include "picture/edit/TSavePicture.h"

#include "core/errors/ErrMng.h"
#include "core/prefs/SpFolders.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "export/types/FileTypeMng.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "messages/MC.h"
#include "picture/edit/PicEditClasses.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/Refusals.h"
#include "runtime/SaveAsDialog.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace kavio {

TSavePicture::TSavePicture(const Picture& picture, const FolderItem& location,
                           std::shared_ptr<KavioGraphicsExporter> writer)
    : paramQTG_(std::move(writer)), paramPicture_(picture), paramLocation_(location) {
    PicEditClasses::RegisterClasses();
    SetTaskName(MC::Act_SaveImg());
}

TSavePicture::~TSavePicture() = default;

std::shared_ptr<KavioGraphicsExporter> TSavePicture::ParamQTG() const {
    std::lock_guard lock(mutex_);
    return paramQTG_;
}

Picture TSavePicture::ParamPicture() const {
    std::lock_guard lock(mutex_);
    return paramPicture_;
}

FolderItem TSavePicture::ParamLocation() const {
    std::lock_guard lock(mutex_);
    return paramLocation_;
}

PictureSource TSavePicture::Source() const {
    std::lock_guard lock(mutex_);
    return source_;
}

void TSavePicture::SetSource(const PictureSource& source) {
    std::lock_guard lock(mutex_);
    source_ = source;
}

QString TSavePicture::WriteFailure() const {
    std::lock_guard lock(mutex_);
    return writeFailure_;
}

int TSavePicture::WriteErrno() const {
    std::lock_guard lock(mutex_);
    return writeErrno_;
}

bool TSavePicture::WriteRefusedByFile() const {
    std::lock_guard lock(mutex_);
    return writeRefusedByFile_;
}

// Tells what stands in the way of replacing the file. An alias is judged by the file it leads to,
// or by itself when that cannot be found; without a known folder the answer is Folder.
ItemPermissions::Refusal TSavePicture::TargetRefusal(const FolderItem& file) {
    if (file.IsNull()) return ItemPermissions::Refusal::Folder;
    FolderItem target = file;
    if (file.IsAlias()) {
        const FolderItem real = file.Canonical();
        if (!real.IsNull()) target = real;
    }
    // The new file is made beside the old one and renamed over it.
    const Refusals::ItemFacts facts = Refusals::FactsNow(target);
    if (!facts.folder.known || !facts.folder.folder) return ItemPermissions::Refusal::Folder;
    return ItemPermissions::Replace(facts.folder, facts.item, PermissionBits::Current());
}

Picture TSavePicture::RunPictureTask(const Picture& input) {
    Picture picture;
    {
        std::lock_guard lock(mutex_);
        // A picture already held wins over input. It stays held when a run fails, so a second
        // attempt saves the same picture.
        if (!paramPicture_) paramPicture_ = input;
        picture = paramPicture_;
    }
    if (!picture) {
        SetErrorCode(ErrorNoPicture);
        return nullptr;
    }
    SetErrorCode(ErrorNone);
    if (ParamLocation().IsNull()) {
        SetErrorCode(ErrorNoPicture);
        return nullptr;
    }
    const bool writable = CanWriteTarget(ParamLocation());
    if (!writable) SetErrorCode(ErrorCannotWrite);
    if (!writable || ShouldOpenSettingOnRun()) {
        if (!AskForLocation(true)) {
            SetErrorCode(ErrorNotConfirmed);
            return nullptr;
        }
        SetErrorCode(ErrorNone);
    }
    // Read again because the dialog may have changed it; from here the run keeps to this one copy.
    const FolderItem target = ParamLocation();

    // Without a given writer, the type found for the target's path decides the format. The writer
    // made here stays in paramQTG_, so later runs use it instead of deciding again.
    std::shared_ptr<KavioGraphicsExporter> writer = ParamQTG();
    if (!writer) {
        const QString macType = FileTypeMng::GetImgFileMacType(target.NativePath()).trimmed();
        if (macType.isEmpty()) {
            SetErrorCode(ErrorNoPicture);
            return nullptr;
        }
        // A type the writer cannot write raises: code 10000.
        writer = std::make_shared<KavioGraphicsExporter>(macType);
        std::lock_guard lock(mutex_);
        paramQTG_ = writer;
    }
    SetTaskInfo(MC::FillMsg(MC::Saving_r(), target.DisplayName()));
    QString why;
    int err = 0;
    bool changed = false;
    // Handed to the writer as a check; changed records a false answer, so the failure branch can
    // tell it from a refusal by the system.
    const auto stillTarget = [&] {
        changed = !TargetStillAsRead(target);
        return !changed;
    };
    if (!writer->SavePicture(target, picture, Source(), &why, &err, stillTarget)) {
        if (changed) {
            SetErrorCode(ErrorTargetChanged);
            return nullptr;
        }
        // Refused by the system: by the file, or by its folder?
        const bool byFile = (err == EACCES || err == EPERM) && IsFileRefusal(TargetRefusal(target));
        {
            std::lock_guard lock(mutex_);
            writeFailure_ = why;
            writeErrno_ = err;
            writeRefusedByFile_ = byFile;
        }
        SetErrorCode(ErrorEditRaised);
        return nullptr;
    }
    TouchFolderOf(target);
    SetTaskInfo(MC::Finished());
    // A later run must be given a new picture and location; the writer remains.
    std::lock_guard lock(mutex_);
    paramLocation_ = FolderItem();
    paramPicture_ = nullptr;
    return nullptr;
}

bool TSavePicture::TargetStillAsRead(const FolderItem&) const { return true; }

// Loops until the location can be written (true) or the user declines (false). With askFirst true
// the dialog comes at least once, even for a writable location; with false, only after a failed
// test. A call to the main thread that brings no answer counts as declining.
bool TSavePicture::AskForLocation(bool askFirst) {
    bool ask = askFirst;
    for (;;) {
        if (ask) {
            const std::optional<bool> chosen =
                MainThreadCallbackExecutor::Call<bool>([this] { return OpenSettingWindow(nullptr); });
            if (!chosen || !*chosen) return false;
        }
        if (CanWriteTarget(ParamLocation())) return true;
        ask = true;
    }
}

void TSavePicture::TouchFolderOf(const FolderItem& target) {
    if (BasicFileInfo::CheckBasicalFileErr(target)) return;
    const FolderItem folder = target.Parent();
    if (folder.IsNull()) return;
    // The first entry is the access time, left as it is; the second is the modification time, set
    // to now. A failure is only logged, since the file is already saved.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    if (utimensat(AT_FDCWD, folder.PathBytes().constData(), times, 0) != 0) {
        ErrMng::LogError(QStringLiteral("TSavePicture"),
                         QStringLiteral("folder date not set : ") + folder.NativePath());
    }
}

bool TSavePicture::SettingRequested(const Picture&) {
    SaveAsDialog dialog;
    dialog.Title = MC::Save();
    dialog.PromptText = MC::Msg_FileAction_SelectSaveDir_c();
    const FolderItem location = ParamLocation();
    if (!location.IsNull()) {
        dialog.InitialDirectory = location.Parent();
        dialog.SuggestName(location.NameBytes());
    } else {
        dialog.InitialDirectory = FolderItem(SpFolders::HomeFolder());
        dialog.SuggestedFileName = MC::DefaultFileName();
    }
    const FolderItem chosen = dialog.ShowModal();
    if (chosen.IsNull()) return false;
    // Locked only now, so readers on other threads do not wait while the dialog is open.
    std::lock_guard lock(mutex_);
    paramLocation_ = chosen;
    return true;
}

// A writer without a settings dialog counts as success, since there is nothing to ask; a missing
// location or writer answers false.
bool TSavePicture::OpenFormatOptionSettingWindow() {
    const std::shared_ptr<KavioGraphicsExporter> writer = ParamQTG();
    if (ParamLocation().IsNull() || !writer) return false;
    return writer->HasSettingsDialog() ? writer->RequestSettings(ParamPicture(), nullptr) : true;
}

// Unset parts get no key, which InitTaskWithArchive takes as keeping the present value. The path
// is stored as bytes for reading back, its readable form only in the info text; the picture is not
// archived.
DictionaryRef TSavePicture::ArchiveTask() const {
    const FolderItem location = ParamLocation();
    const std::shared_ptr<KavioGraphicsExporter> writer = ParamQTG();
    DictionaryRef d = Dictionary::Create();
    d->SetValue(QStringLiteral("Class:TSavePicture"), true);
    QString info;
    if (!location.IsNull()) {
        d->SetValue(QStringLiteral("ParamLocation"), Variant::FromBytes(location.PathBytes()));
        info += MC::SaveDir_c() + location.NativePath();
    }
    if (writer) {
        d->SetValue(QStringLiteral("ParamQTG"), Variant::FromBytes(writer->SettingsDescription()));
        info += MC::Format_c() + writer->OutputFileType();
    }
    d->SetValue(QStringLiteral("ArchiveInfoText"), info);
    return d;
}

void TSavePicture::InitTaskWithArchive(const DictionaryRef& settings) {
    if (!settings || !settings->HasKey(QStringLiteral("Class:TSavePicture"))) return;
    FolderItem location;
    std::shared_ptr<KavioGraphicsExporter> writer;
    if (settings->HasKey(QStringLiteral("ParamLocation"))) {
        location = FolderItem::FromNativeBytes(settings->Value(QStringLiteral("ParamLocation")).ToBytes());
    }
    if (settings->HasKey(QStringLiteral("ParamQTG"))) {
        // A settings string the writer cannot read raises.
        writer = std::make_shared<KavioGraphicsExporter>(settings->Value(QStringLiteral("ParamQTG")).ToBytes());
    }
    // Both parts are read before the lock, so a writer that raises leaves the location unchanged
    // as well.
    std::lock_guard lock(mutex_);
    if (!location.IsNull()) paramLocation_ = location;
    if (writer) paramQTG_ = std::move(writer);
}

} // namespace kavio
