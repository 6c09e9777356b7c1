// Converting the selected pictures to another format, in place.
#include "folderview/commands/ofi/ViewerOptionalFuncsInterface.h"

#include "core/errors/LeftOutFiles.h"
#include "core/errors/ModMessage.h"
#include "core/threads/WaitForWorker.h"
#include "export/convert/ImgFormatExchanger.h"
#include "export/types/FileTypeMng.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "folderview/commands/ofi/ExchangeGroup.h"
#include "folderview/commands/ofi/PictureBatch.h"
#include "messages/MC.h"
#include "model/ModelBackground.h"
#include "model/kinds/KavioTrashFolder.h"
#include "platform/files/FileAction.h"

namespace kavio::ViewerOptionalFuncsInterface {

namespace {

// The name without its extension (the text after the last period), as shown.
QString ExchangeBody(const FolderItem& item) {
    const QString name = item.Name();
    const QString extension = FileTypeMng::GetFileExtension(item.NativePath());
    return extension.isEmpty() ? name : name.left(name.size() - extension.size() - 1);
}

QString NewExtension(const QString& format, const KavioGraphicsExporter& writer) {
    QString extension = FileTypeMng::GetImgExtensionForMacType(format);
    if (extension.isEmpty()) extension = writer.DefaultExtension().remove(QLatin1Char(' ')).toLower();
    return extension;
}

// The question about the files that cannot be converted, named with why,
// and the format named as users know it; true to go on.
bool GoOnWithout(const LeftOutFiles& refused, const QString& format) {
    const QString explanation = MC::FillMsg(MC::Msg_ViewerOFI_ItemUnExchangableDet_q(),
                                            {QString::number(refused.Count()),
                                             FileTypeMng::GetImgTypeNameForMacType(format)}) +
                                QStringLiteral("\r\r") + refused.Lines();
    return ModMessage::Msg_ShowMessage(MC::Msg_ViewerOFI_ItemUnExchangable(), explanation, MC::OK(),
                                       MC::CancelStop(), 2);
}

} // namespace

bool ViewerOFI_ExchangeTo(const ViewerInterfaceRef& viewer, const QString& format) {
    if (!viewer || KavioTrashFolder::IsTrash(viewer->Folder().get())) return false;
    const KFListRef selection = viewer->Selection();
    if (!selection || selection->Count() == 0) return false;

    std::shared_ptr<KavioGraphicsExporter> writer;
    try {
        writer = std::make_shared<KavioGraphicsExporter>(format);
    } catch (const UnsupportedFormatException&) {
        // A format no writer knows (a script's or the context menu's "PICT").
        ModMessage::Msg_ShowMessage(MC::Msg_ExchangeFormat_CannotUseFormat(),
                                    MC::Msg_ExchangeFormat_CannotUseFormatDet(), MC::OK(), QString(), 3);
        return false;
    }
    writer->SettingsNote = MC::Msg_Exchange_OriginalsToTrash();
    if (!writer->RequestSettingsWhileReading(OpenFirstPictureLater(viewer), viewer->ViewerWindow())) return false;

    std::vector<KavioFileRef> chosen;
    for (int i = 0; i < selection->Count(); ++i)
        if (KavioFileRef file = selection->GetFileAtIndex(i)) chosen.push_back(std::move(file));
    const auto leftOut = std::make_shared<LeftOutFiles>();
    const QString extension = NewExtension(format, *writer);
    // The files are looked at on the batch's worker, a disk that does not
    // answer holding the batch alone ("Preparing..." in the progress window).
    auto plan = [chosen, writer, format, extension, leftOut](const PictureBatch::Add& add,
                                                             const std::atomic<bool>& canceled) {
        // The files left out before the run (asked about, then told at the
        // end with the ones the run could not convert); a missing one is
        // told only at the end.
        LeftOutFiles refused;
        std::vector<std::shared_ptr<ExchangeGroup::TExchangeGroup>> groups;
        std::vector<FolderItem> files;
        for (const KavioFileRef& file : chosen) {
            if (canceled) return false;
            const FolderItem item = file->GetFolderItem();
            if (item.IsNull()) continue;
            if (const auto why = PictureBatch::RefusalOf(item, false)) {
                leftOut->Add(item.DisplayName(), *why);
                if (*why != LeftOutFiles::Why::Vanished) refused.Add(item.DisplayName(), *why);
                continue;
            }
            if (FileTypeMng::GetImgFileMacType(item.NativePath()).compare(format, Qt::CaseInsensitive) == 0) continue;
            const QByteArray newName = FileAction::FindNameBytes(
                item.Parent(), ExchangeGroup::NewName(item, extension), QByteArray());
            if (newName.isEmpty()) continue;
            groups.push_back(ExchangeGroup::Make(item, newName, writer, ExchangeBody(item), format, nullptr, leftOut));
            files.push_back(item);
        }
        // A batch cancelled while it looked asks nothing more (each question
        // waits for the user, so the flag is read again after each).
        if (canceled || (!refused.IsEmpty() && !GoOnWithout(refused, format))) return false;
        // Before anything is written: pages that would be lost, originals
        // that have no trash to go to.
        if (canceled || !PictureBatch::AskAboutPages(files, &canceled)) return false;
        if (canceled || !ExchangeGroup::AskWhereNoTrash(groups, &canceled)) return false;
        if (canceled) return false;
        for (const auto& group : groups) add(group);
        return true;
    };
    ModelBackground::BackGround()->AddTask(
        PictureBatch::MakeBatch(MC::Act_ChangeFormat(), leftOut, nullptr, std::move(plan)));
    return true;
}

void ViewerOFI_ExportPicture(const ViewerInterfaceRef& viewer) {
    if (!viewer) return;
    const KFListRef selection = viewer->Selection();
    if (!selection || selection->Count() == 0) return;
    const auto job = std::make_shared<ImgFormatExchanger>();
    QList<KavioFileRef> files;
    for (int i = 0; i < selection->Count(); ++i) {
        const KavioFileRef file = selection->GetFileAtIndex(i);
        if (file && file->LastKnownExists()) files << file;
    }
    // The job's checks of each file (there, a picture, a folder that can
    // take the copies) ask their disk: a worker makes them while the windows
    // keep painting.
    const std::optional<bool> added = WaitForWorker<bool>("kavio-export", [job, files] {
        for (const KavioFileRef& file : files)
            if (file->Exists()) job->AddFile(file->GetFolderItem());
        return true;
    });
    if (!added) return;
    // Shown even when no file was taken: the user sees the empty list.
    if (job->OpenSettingWindow(nullptr)) job->DoExchange(ModelBackground::BackGround());
}

} // namespace kavio::ViewerOptionalFuncsInterface
