#include "picture/edit/KavioImgSaveMng.h"

#include "core/errors/ModMessage.h"
#include "export/types/FileTypeMng.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "messages/MC.h"
#include "picture/edit/KavioImgSaveFileTypes.h"
#include "picture/edit/SaveFailureText.h"
#include "picture/edit/TSavePicture.h"
#include "runtime/RuntimeException.h"
#include "runtime/SaveAsDialog.h"

#include <algorithm>
#include <cerrno>

namespace kavio::KavioImgSaveMng {

namespace {

void TellUnwritableType() {
    ModMessage::Msg_ShowMessage(MC::Msg_ExchangeFormat_CannotUseFormat(),
                                MC::FillMsg(MC::Msg_SaveImg_WritableTypes(), SaveFailureText::WritableTypes()),
                                MC::OK(), QString(), 2);
}

// Why the write failed, by its true reason (a full disk as a full disk, a
// file that refused to be replaced as the file).
void TellWriteFailed(const FolderItem& file, int err, const QString& why) {
    const bool byFile = (err == EACCES || err == EPERM) && TSavePicture::IsFileRefusal(TSavePicture::TargetRefusal(file));
    ModMessage::Msg_ShowMessage(MC::FillMsg(MC::Msg_Fail(), MC::Act_SaveImg()),
                                SaveFailureText::For(file, err, why, byFile), MC::OK(), QString(), 3);
}

} // namespace

QString GetFilters(const QString& name) {
    std::vector<FileTypeRef> list = {KavioImgSaveFileTypes::ImageTiff(), KavioImgSaveFileTypes::Jpeg(),
                                     KavioImgSaveFileTypes::Png(), KavioImgSaveFileTypes::ImageXBmp()};
    const QString ext = FileTypeMng::GetFileExtension(name);
    if (!ext.isEmpty()) {
        const QString wanted = QLatin1Char('.') + ext;
        for (auto it = list.begin(); it != list.end(); ++it) {
            const QStringList exts = (*it)->Extensions().split(QLatin1Char(';'));
            if (std::any_of(exts.begin(), exts.end(),
                            [&](const QString& e) { return e.compare(wanted, Qt::CaseInsensitive) == 0; })) {
                std::rotate(list.begin(), it, it + 1);
                break;
            }
        }
    }
    QString text;
    for (const FileTypeRef& t : list) {
        text = text + QLatin1Char(';') + t->ToString();
        text.replace(QStringLiteral(";;"), QStringLiteral(";"));
    }
    return text;
}

std::shared_ptr<KavioGraphicsExporter> WriterForName(const QString& name) {
    const QString ext = FileTypeMng::GetFileExtension(name);
    if (ext.isEmpty()) return std::make_shared<KavioGraphicsExporter>(QString());
    // Mac type codes are four characters, padded with blanks ("BMP ").
    const QString macType = FileTypeMng::GetImgMacTypeForExtension(ext).trimmed();
    if (macType.isEmpty()) return nullptr;
    try {
        return std::make_shared<KavioGraphicsExporter>(macType);
    } catch (const UnsupportedFormatException&) {
        return nullptr; // a type the writer cannot write (GIF)
    }
}

FolderItem SavePictureAs(const Picture& picture, const FolderItem& folder, const QByteArray& name,
                         const PictureSource& source) {
    if (!picture) return FolderItem();
    SaveAsDialog dialog;
    dialog.InitialDirectory = folder;
    if (!name.isEmpty()) dialog.SuggestName(name);
    dialog.PromptText = MC::FillMsg(MC::Msg_Specify(), MC::SaveDir());
    dialog.Filter = GetFilters(dialog.SuggestedFileName);
    for (;;) {
        const FolderItem chosen = dialog.ShowModal();
        if (chosen.IsNull()) return FolderItem();
        const std::shared_ptr<KavioGraphicsExporter> writer = WriterForName(chosen.Name());
        if (!writer) {
            TellUnwritableType();
            dialog.InitialDirectory = chosen.Parent();
            dialog.SuggestName(chosen.NameBytes());
            continue;
        }
        if (writer->HasSettingsDialog() && !writer->RequestSettings(picture, nullptr)) continue;
        QString why;
        int err = 0;
        if (writer->SavePicture(chosen, picture, source, &why, &err)) return chosen;
        TellWriteFailed(chosen, err, why);
        return FolderItem();
    }
}

} // namespace kavio::KavioImgSaveMng
