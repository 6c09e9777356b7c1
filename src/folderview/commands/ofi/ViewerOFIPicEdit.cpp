// Applying one picture edit to every selected picture file, saved over each
// file (after a backup copy when the user asks for one).
#include "folderview/commands/ofi/ViewerOptionalFuncsInterface.h"

#include "core/errors/ModMessage.h"
#include "export/types/FileTypeMng.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "fileops/TBackupFile.h"
#include "messages/MC.h"
#include "model/ModelBackground.h"
#include "picture/edit/OpenPictureSetting.h"
#include "picture/edit/PicEditTask.h"
#include "picture/edit/TOpenImage.h"
#include "picture/edit/TSavePicture.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/menus/MenuItem.h"
#include "runtime/menus/Menus.h"
#include "tasks/TaskGroup.h"

#include <map>
#include <optional>

namespace kavio::ViewerOptionalFuncsInterface {

namespace {

// The question before an edit that overwrites the files: whether to copy them
// first (true), to overwrite them (false), or nothing (cancelled). Its
// cancel-role button is the plain cancel, so Escape and the close box queue
// nothing; overwriting is the alternate button.
std::optional<bool> AskPicEditBackup(const PicEditTask& edit) {
    const QString explanation = MC::FillMsg(MC::Msg_ViewerOFI_ActionCannotUndoDet_q(), edit.TaskName());
    switch (ModMessage::Msg_ShowMessage_3_Button(MC::Msg_ActionCantnotUndo(), explanation, MC::CopyAndEdit(),
                                                 MC::Cancel(), MC::OverWrite(), 2)) {
    case MessageButton::Action: return true;
    case MessageButton::Alternate: return false;
    default: return std::nullopt;
    }
}

// The file the edit works on: the item behind an alias.
FolderItem PicEditTarget(const KavioFile& file) {
    const FolderItem item = file.GetFolderItem();
    if (item.IsNull() || !item.IsAlias()) return item;
    return item.ResolveAlias();
}

// One file's steps: backup (when asked), open, the edit's own copy, save
// over the file in its own format, keeping the file's metadata.
std::shared_ptr<TaskGroup> PicEditFileGroup(const QString& name, const FolderItem& item, bool backup,
                                            const TaskRef& edit, const std::shared_ptr<KavioGraphicsExporter>& writer) {
    auto group = std::make_shared<TaskGroup>();
    group->SetTaskName(name);
    if (backup) group->AddTaskToGroup(std::make_shared<TBackupFile>(item));
    const PictureFileReading reading = OpenPictureSetting::Reading();
    group->AddTaskToGroup(std::make_shared<TOpenImage>(item, reading));
    group->AddTaskToGroup(edit);
    auto save = std::make_shared<TSavePicture>(nullptr, item, writer);
    save->SetSource({item, reading});
    group->AddTaskToGroup(save);
    return group;
}

} // namespace

bool ViewerOFI_PostPicEditTask(const ViewerInterfaceRef& viewer, const std::shared_ptr<PicEditTask>& task,
                               bool settingFirst) {
    if (!viewer || !task) return false;
    if (!task->CopyForFile()) return false;
    const KFListRef selection = viewer->Selection();
    if (!selection || selection->Count() == 0) return false;

    std::optional<bool> backup;
    if (!settingFirst) {
        backup = AskPicEditBackup(*task);
        if (!backup) return false;
    }

    // One writer per Mac type, each confirmed in its settings dialog with the
    // first selected picture as sample (opened once, when first needed).
    std::map<QString, std::shared_ptr<KavioGraphicsExporter>> writers;
    std::optional<Picture> sample;
    auto batch = std::make_shared<TaskGroup>();
    batch->SetTaskName(MC::Act_EditImgBatch());
    for (int i = 0; i < selection->Count(); ++i) {
        const KavioFileRef file = selection->GetFileAtIndex(i);
        if (!file || !file->Exists()) continue;
        const FolderItem item = PicEditTarget(*file);
        if (item.IsNull() || !BasicFileInfo::FInfo_IsImageFile(item, true)) continue;
        const QString macType = FileTypeMng::GetImgFileMacType(item.NativePath());
        if (macType.isEmpty()) continue;

        if (!backup) {
            // The edit's settings, with the first qualifying picture, then the question.
            if (!task->OpenSettingWindow(OSLib::OpenAsPictureByCoreGraphics(item))) return false;
            backup = AskPicEditBackup(*task);
            if (!backup) return false;
        }

        std::shared_ptr<KavioGraphicsExporter>& writer = writers[macType];
        if (!writer) {
            try {
                writer = std::make_shared<KavioGraphicsExporter>(macType);
            } catch (const UnsupportedFormatException&) {
                // A picture no writer can write back (PICT, Photoshop,
                // QuickTime image): nothing is queued, not even the files
                // before it.
                ModMessage::Msg_ShowMessage(MC::Msg_ExchangeFormat_CannotUseFormat(),
                                            MC::Msg_ExchangeFormat_CannotUseFormatDet(), MC::OK(), QString(), 3);
                return false;
            }
            if (!sample) sample = OpenFirstPicture(viewer);
            if (!writer->RequestSettings(*sample, viewer->ViewerWindow())) return false;
        }

        const TaskRef edit = task->CopyForFile();
        if (!edit) return false;
        batch->AddTaskToGroup(PicEditFileGroup(file->DisplayName(), item, *backup, edit, writer));
    }

    // The repeat item keeps the edit with the settings chosen now.
    if (MenuItem* repeat = Menus::Item(QStringLiteral("MPicLastAction"))) repeat->Tag = Variant(task->CopyForFile());
    ModelBackground::BackGround()->AddTask(batch);
    return true;
}

} // namespace kavio::ViewerOptionalFuncsInterface
