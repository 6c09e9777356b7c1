#include "picture/edit/KavioImgSaveMng.h"

#include "core/errors/ModMessage.h"
#include "core/threads/WaitForWorker.h"
#include "export/types/FileTypeMng.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "messages/MC.h"
#include "picture/edit/KavioImgSaveFileTypes.h"
#include "picture/edit/SaveFailureText.h"
#include "picture/edit/TSavePicture.h"
#include "runtime/RuntimeException.h"
#include "runtime/SaveAsDialog.h"
#include "tasks/AppQuitLocker.h"

#include <algorithm>
#include <cerrno>

namespace kavio::KavioImgSaveMng {

namespace {

void TellUnwritableType() {
    ModMessage::Msg_ShowMessage(MC::Msg_ExchangeFormat_CannotUseFormat(),
                                MC::FillMsg(MC::Msg_SaveImg_WritableTypes(), SaveFailureText::WritableTypes()),
                                MC::OK(), QString(), 2);
}

// How the write of a chosen file ended, as its worker saw it.
struct WriteOutcome {
    bool written = false;
    QString why;
    int err = 0;
    bool byFile = false; // refused by the file itself (not its folder)
    FileStat facts;      // of the file written
};

// Writes the picture to the file on a worker at the main thread's level
// (the user waits for it) while the windows keep answering; a refusal is
// judged there too. The quit waits for the write. Nothing when the program
// began to quit first (the write then goes on, and its end is not told).
std::optional<WriteOutcome> WriteOnWorker(const std::shared_ptr<KavioGraphicsExporter>& writer, const FolderItem& file,
                                          const Picture& picture, const PictureSource& source) {
    // The picture as it is now: its window answers while the write runs.
    const Picture snapshot = PictureObject::Duplicate(picture);
    return WaitForWorker<WriteOutcome>(
        "save-as",
        [writer, file, snapshot, source, quitLock = AppQuitLocker::Create()] {
            WriteOutcome outcome;
            outcome.written = writer->SavePicture(file, snapshot, source, &outcome.why, &outcome.err);
            if (outcome.written)
                outcome.facts = file.Stat(StatLinks::Follow);
            else
                outcome.byFile = (outcome.err == EACCES || outcome.err == EPERM) &&
                                 TSavePicture::IsFileRefusal(TSavePicture::TargetRefusal(file));
            return outcome;
        },
        WaitedWork::UserWaits);
}

// Why the write failed, by its true reason (a full disk as a full disk, a
// file that refused to be replaced as the file).
void TellWriteFailed(const FolderItem& file, const WriteOutcome& outcome) {
    ModMessage::Msg_ShowMessage(MC::FillMsg(MC::Msg_Fail(), MC::Act_SaveImg()),
                                SaveFailureText::For(file, outcome.err, outcome.why, outcome.byFile), MC::OK(),
                                QString(), 3);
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
                         const PictureSource& source, FileStat* written) {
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
        const std::optional<WriteOutcome> outcome = WriteOnWorker(writer, chosen, picture, source);
        if (!outcome) return FolderItem();
        if (outcome->written) {
            if (written) *written = outcome->facts;
            return chosen;
        }
        TellWriteFailed(chosen, *outcome);
        return FolderItem();
    }
}

} // namespace kavio::KavioImgSaveMng
