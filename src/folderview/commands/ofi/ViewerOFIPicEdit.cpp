// Applying one picture edit to every selected picture file, saved over each
// file (after a backup copy when the user asks for one).
#include "folderview/commands/ofi/ViewerOptionalFuncsInterface.h"

#include "core/errors/ModMessage.h"
#include "core/threads/PictureFromWorker.h"
#include "core/threads/WaitForWorker.h"
#include "export/types/FileTypeMng.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "fileops/TBackupFile.h"
#include "folderview/commands/ofi/PictureBatch.h"
#include "messages/MC.h"
#include "model/ModelBackground.h"
#include "model/kinds/KavioTrashFolder.h"
#include "picture/edit/OpenPictureSetting.h"
#include "picture/edit/PicEditTask.h"
#include "picture/edit/TOpenImage.h"
#include "picture/edit/TSavePicture.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/menus/MenuItem.h"
#include "runtime/menus/Menus.h"
#include "tasks/TaskGroup.h"

#include <map>
#include <optional>
#include <set>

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

// What the dialogs need to know of a selected file, seen on a worker.
struct PicEditLook {
    FolderItem item;     // the file the edit works on
    QString displayName; // as the window names it
    std::optional<LeftOutFiles::Why> refused; // left out before anything else
    QString macType;                          // its type by its name; empty: skipped
    std::optional<LeftOutFiles::Why> unopened; // no reader here takes it
};

// The selected files that still exist, in their order, each as the edit
// would meet it. On a worker: it asks their disk.
std::vector<PicEditLook> LookAtFiles(const std::vector<KavioFileRef>& chosen) {
    std::vector<PicEditLook> looks;
    for (const KavioFileRef& file : chosen) {
        if (!file->Exists()) continue;
        PicEditLook look;
        look.item = PicEditTarget(*file);
        if (look.item.IsNull()) continue;
        look.displayName = file->DisplayName();
        look.refused = PictureBatch::RefusalOf(look.item, true);
        if (!look.refused) {
            look.macType = FileTypeMng::GetImgFileMacType(look.item.NativePath());
            if (!look.macType.isEmpty() && !imaging::CheckShowable(look.item).showable)
                look.unopened = LeftOutFiles::WhyUnopened(look.item, false);
        }
        looks.push_back(std::move(look));
    }
    return looks;
}

// One file's steps: backup (when asked), open, the edit's own copy, then,
// while the file is still the one read, the save over it in its own
// format, keeping the file's metadata. A file the steps cannot get through
// is noted in `leftOut` with why.
std::shared_ptr<TaskGroup> PicEditFileGroup(const QString& name, const FolderItem& item, bool backup,
                                            const TaskRef& edit, const std::shared_ptr<KavioGraphicsExporter>& writer,
                                            const std::shared_ptr<LeftOutFiles>& leftOut) {
    auto group = std::make_shared<PictureBatch::FileGroup>(item, leftOut);
    group->SetTaskName(name);
    if (backup) group->AddTaskToGroup(std::make_shared<TBackupFile>(item));
    const PictureFileReading reading = OpenPictureSetting::Reading();
    group->AddTaskToGroup(std::make_shared<TOpenImage>(item, reading));
    group->AddTaskToGroup(edit);
    group->AddTaskToGroup(group->Unchanged());
    auto save = std::make_shared<TSavePicture>(nullptr, item, writer);
    save->SetSource({item, reading});
    group->AddTaskToGroup(save);
    return group;
}

} // namespace

bool ViewerOFI_PostPicEditTask(const ViewerInterfaceRef& viewer, const std::shared_ptr<PicEditTask>& task,
                               bool settingFirst) {
    if (!viewer || !task || KavioTrashFolder::IsTrash(viewer->Folder().get())) return false;
    if (!task->CopyForFile()) return false;
    const KFListRef selection = viewer->Selection();
    if (!selection || selection->Count() == 0) return false;

    std::optional<bool> backup;
    if (!settingFirst) {
        backup = AskPicEditBackup(*task);
        if (!backup) return false;
    }

    // One writer per Mac type, each confirmed in its settings dialog with the
    // first selected picture as sample (opened once, when first needed), and
    // only once a picture of that type is to be written.
    std::map<QString, std::shared_ptr<KavioGraphicsExporter>> writers;
    std::set<QString> asked; // the types whose options were confirmed
    PictureLaterRef sample;
    // A file that cannot be read or written over is left out before the
    // run, so that no dialog is shown for it; the run goes on past a file
    // it cannot get through. Both are told at the end. The files are
    // looked at on a worker while the window goes on answering.
    std::vector<KavioFileRef> chosen;
    for (int i = 0; i < selection->Count(); ++i)
        if (KavioFileRef file = selection->GetFileAtIndex(i)) chosen.push_back(std::move(file));
    const std::optional<std::vector<PicEditLook>> looks =
        WaitForWorker<std::vector<PicEditLook>>("PicEditLook", [chosen] { return LookAtFiles(chosen); });
    if (!looks) return false;
    const auto leftOut = std::make_shared<LeftOutFiles>();
    std::vector<TaskRef> groups;
    std::vector<FolderItem> files;
    for (const PicEditLook& look : *looks) {
        const FolderItem& item = look.item;
        if (look.refused) {
            leftOut->Add(look.displayName, *look.refused);
            continue;
        }
        const QString& macType = look.macType;
        if (macType.isEmpty()) continue;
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
        }
        // A file no reader here takes (text named .jpg) gives no picture to
        // edit or write: left out now, it shows no dialog, neither the
        // edit's nor the options of a type the batch would then not write.
        if (look.unopened) {
            leftOut->Add(look.displayName, *look.unopened);
            continue;
        }

        if (!backup) {
            // The edit's settings, with the first qualifying picture, then the question.
            // Its dialog shows while the picture is read.
            const PictureLaterRef picture = PictureFromWorker(
                QStringLiteral("ViewerOFI_PostPicEditTask"), [item] { return OSLib::OpenAsPictureByCoreGraphics(item); });
            if (!task->OpenSettingWindowWhileReading(picture)) return false;
            backup = AskPicEditBackup(*task);
            if (!backup) return false;
        }
        // The options of each type written, once, when its first picture comes.
        if (asked.insert(macType).second) {
            if (!sample) sample = OpenFirstPictureLater(viewer);
            if (!writer->RequestSettingsWhileReading(sample, viewer->ViewerWindow())) return false;
        }

        const TaskRef edit = task->CopyForFile();
        if (!edit) return false;
        groups.push_back(PicEditFileGroup(look.displayName, item, *backup, edit, writer, leftOut));
        files.push_back(item);
    }
    // Written over without a copy, a file of several pages keeps only its
    // first: asked once before anything is written.
    PictureBatch::Ask ask;
    if (backup && !*backup) ask = [files] { return PictureBatch::AskAboutPages(files); };
    auto batch = PictureBatch::MakeBatch(MC::Act_EditImgBatch(), leftOut, std::move(ask));
    for (const TaskRef& group : groups) batch->AddTaskToGroup(group);

    // The repeat item keeps the edit with the settings chosen now.
    if (MenuItem* repeat = Menus::Item(QStringLiteral("MPicLastAction"))) repeat->Tag = Variant(task->CopyForFile());
    ModelBackground::BackGround()->AddTask(batch);
    return true;
}

} // namespace kavio::ViewerOptionalFuncsInterface
