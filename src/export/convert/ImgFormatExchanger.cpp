/*
 * Gathers picture files, an output format and a destination for one batch conversion, then queues
 * it as a task. AddFile puts a file in the list or among the refused ones, SetFormat replaces
 * writer and extension together, and DoExchange hands the lot to a TExchangeImgFormat. The
 * settings window writes back through the same setters; it lists the files when first opened, so
 * they are added before that.
 */
#include "export/convert/ImgFormatExchanger.h"

#include "core/errors/ModMessage.h"
#include "export/convert/TExchangeImgFormat.h"
#include "export/convert/WinExchangeFormat.h"
#include "export/types/FileTypeMng.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "messages/MC.h"
#include "platform/desktop/Trash.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/imaging/ImageFile.h"
#include "tasks/TaskMng.h"

#include <optional>

namespace kavio {

ImgFormatExchanger::ImgFormatExchanger() { SetFormat(QStringLiteral("JPEG")); }

ImgFormatExchanger::~ImgFormatExchanger() {
    if (settingW_) {
        // close() reaches the window's closeEvent, which drops its pointer to this job before the
        // window is deleted.
        settingW_->close();
        delete settingW_;
    }
}

bool ImgFormatExchanger::IsWritableFolder(const FolderItem& folder) {
    // A trash's "files" takes items only with their entries: converted
    // copies there would have none.
    return !BasicFileInfo::CheckBasicalFileErr(folder) && folder.IsFolder() && folder.IsWritable() &&
           !desktop::IsTrashFiles(folder);
}

void ImgFormatExchanger::AddFile(const FolderItem& file) {
    if (file.IsNull()) return;
    std::optional<LeftOutFiles::Why> why;
    if (BasicFileInfo::CheckBasicalFileErr(file)) {
        // Vanished is the fallback when WhyUnreadable gives no reason.
        why = LeftOutFiles::WhyUnreadable(file).value_or(LeftOutFiles::Why::Vanished);
    } else if (!BasicFileInfo::FInfo_IsImageFile(file) && !imaging::IsReadableBeyondTypeTable(file)) {
        why = file.IsFolder() ? LeftOutFiles::Why::Folder : LeftOutFiles::Why::NotAPictureFile;
    }
    if (why) {
        // A file refused twice is told once, matched by path bytes.
        for (const auto& [refused, _] : refused_)
            if (refused.PathBytes() == file.PathBytes()) return;
        refused_.emplace_back(file, *why);
        return;
    }
    fl_.Update();
    for (int i = 0; i < fl_.Count(); ++i) {
        // Linux names are case-sensitive: two spellings are two files.
        if (fl_.GetFileAtIndex(i).PathBytes() == file.PathBytes()) return;
    }
    fl_.AddFile(file);
    // SetLocation ignores a folder it cannot write to, so the destination stays nil and the next
    // file's folder is tried: with /a/1.png and then /b/2.png added, and only /b writable, it
    // becomes /b.
    if (folder_.IsNull()) SetLocation(file.Parent());
}

void ImgFormatExchanger::SetFormat(const QString& code) {
    type_ = code;
    // Dropped first, so a code the writer's constructor throws on leaves no writer instead of the
    // previous format's. The code and extension have changed even then.
    qtex_.reset();
    extension_ = FileTypeMng::GetImgExtensionForMacType(code);
    try {
        qtex_ = std::make_shared<KavioGraphicsExporter>(code);
    } catch (const UnsupportedFormatException&) {
        ModMessage::Msg_ShowMessage(MC::Msg_ExchangeFormat_CannotUseFormat(),
                                    MC::Msg_ExchangeFormat_CannotUseFormatDet(), MC::OK(), QString(), 3);
    }
}

void ImgFormatExchanger::SetLocation(const FolderItem& folder) {
    if (BasicFileInfo::CheckBasicalFileErr(folder)) {
        folder_ = FolderItem();
        return;
    }
    if (IsWritableFolder(folder)) folder_ = folder;
}

bool ImgFormatExchanger::OpenSettingWindow(QWidget* parent) {
    if (!settingW_) {
        settingW_ = new WinExchangeFormat();
        settingW_->SetParent(this);
    }
    return settingW_->ShowModalFor(parent);
}

bool ImgFormatExchanger::OpenOptions() {
    if (!qtex_ || !qtex_->HasSettingsDialog()) return false;
    return qtex_->RequestSettings(nullptr, nullptr);
}

std::shared_ptr<TExchangeImgFormat> ImgFormatExchanger::DoExchange(const std::shared_ptr<TaskMng>& manager) {
    // Without a writer or a destination the task is made all the same, and ends with ErrorNoInput.
    auto task = std::make_shared<TExchangeImgFormat>(&fl_, qtex_, folder_, extension_);
    for (const auto& [file, why] : refused_) task->LeaveOut(file.DisplayName(), why);
    // The files left out are told, with their reasons, once the task has ended.
    task->SetOnFinish([leftOut = task->LeftOut()] {
        // The callback holds the shared list, not the task, so it does not keep the task alive.
        QString more;
        if (const int notWritten = leftOut->Count(LeftOutFiles::Why::NotWritten); notWritten > 0)
            more = MC::FillMsg(MC::Msg_ExchangeFormat_NotWrittenDet(), {QString::number(notWritten)});
        leftOut->Tell(MC::Act_ChangeFormat(), more);
    });
    if (manager) {
        manager->AddTask(task);
    } else {
        const auto own = TaskMng::Create(1, 5);
        own->SetShouldShowTaskViewer(true);
        own->AddTask(task);
    }
    return task;
}

} // namespace kavio
