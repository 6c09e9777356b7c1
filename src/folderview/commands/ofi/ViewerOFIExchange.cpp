// Converting the selected pictures to another format, in place.
#include "folderview/commands/ofi/ViewerOptionalFuncsInterface.h"

#include "core/errors/LeftOutFiles.h"
#include "core/errors/ModMessage.h"
#include "core/lists/FList.h"
#include "export/convert/ImgFormatExchanger.h"
#include "export/types/FileTypeMng.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "folderview/commands/ofi/ExchangeGroup.h"
#include "messages/MC.h"
#include "model/ModelBackground.h"
#include "picture/edit/TSavePicture.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/FileAction.h"

namespace kavio::ViewerOptionalFuncsInterface {

namespace {

// The name without its extension (the text after the last period).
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

// Whether the item can be converted in place: it exists, is a picture, and
// can be written over and renamed (a file not locked in a folder that takes
// new items).
bool IsConvertible(const FolderItem& item) {
    return item.Exists() && TSavePicture::CanWriteTarget(item) && BasicFileInfo::FInfo_IsImageFile(item);
}

} // namespace

bool ViewerOFI_ExchangeTo(const ViewerInterfaceRef& viewer, const QString& format) {
    if (!viewer) return false;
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
    if (!writer->RequestSettings(OpenFirstPicture(viewer), viewer->ViewerWindow())) return false;

    FList unconvertible;
    auto batch = std::make_shared<TaskGroup>();
    batch->SetTaskName(MC::Act_ChangeFormat());
    // The batch stops at a file that cannot be converted: that file and the
    // ones after it are named, with why, once the batch has ended.
    const auto leftOut = std::make_shared<LeftOutFiles>();
    QStringList queued;
    const QString extension = NewExtension(format, *writer);
    for (int i = 0; i < selection->Count(); ++i) {
        const KavioFileRef file = selection->GetFileAtIndex(i);
        const FolderItem item = file ? file->GetFolderItem() : FolderItem();
        if (item.IsNull()) continue;
        if (!IsConvertible(item)) {
            unconvertible.AddFile(item); // a missing item is refused: not counted
            continue;
        }
        if (FileTypeMng::GetImgFileMacType(item.NativePath()).compare(format, Qt::CaseInsensitive) == 0) continue;
        const QString body = ExchangeBody(item);
        const QString newName = FileAction::FindName(item.Parent(), body, extension);
        if (newName.isEmpty()) continue;
        batch->AddTaskToGroup(ExchangeGroup::Make(item, newName, writer, body, format, nullptr, leftOut));
        queued << item.DisplayName();
    }
    batch->SetOnFinish([leftOut, queued] {
        const QStringList failed = leftOut->Names();
        if (failed.isEmpty()) return;
        for (qsizetype i = queued.indexOf(failed.last()) + 1; i > 0 && i < queued.size(); ++i)
            leftOut->Add(queued[i], LeftOutFiles::Why::NotReached);
        ModMessage::Msg_ShowMessage(
            MC::FillMsg(MC::Msg_LeftOut(), {MC::Act_ChangeFormat(), QString::number(leftOut->Count())}),
            leftOut->Lines(), MC::OK(), QString(), 3);
    });

    if (unconvertible.Count() > 0) {
        const QString explanation = MC::FillMsg(MC::Msg_ViewerOFI_ItemUnExchangableDet_q(),
                                                {QString::number(unconvertible.Count()), format});
        if (!ModMessage::Msg_ShowMessage(MC::Msg_ViewerOFI_ItemUnExchangable(), explanation, MC::OK(),
                                         MC::CancelStop(), 2))
            return false;
    }
    ModelBackground::BackGround()->AddTask(batch);
    return true;
}

void ViewerOFI_ExportPicture(const ViewerInterfaceRef& viewer) {
    if (!viewer) return;
    const KFListRef selection = viewer->Selection();
    if (!selection || selection->Count() == 0) return;
    ImgFormatExchanger job;
    for (int i = 0; i < selection->Count(); ++i) {
        const KavioFileRef file = selection->GetFileAtIndex(i);
        if (file && file->Exists()) job.AddFile(file->GetFolderItem());
    }
    // Shown even when no file was taken: the user sees the empty list.
    if (job.OpenSettingWindow(nullptr)) job.DoExchange(ModelBackground::BackGround());
}

} // namespace kavio::ViewerOptionalFuncsInterface
