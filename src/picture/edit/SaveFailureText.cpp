/*
 * Turns a failed picture save into the text the user reads. For tests the error number from the
 * most specific cause to the most general and words the first match, while UnwritableType needs no
 * error number and builds its text from the format list of WritableTypes. Both just return text;
 * displaying it is left to TellSaveFailed.
 */
#include "picture/edit/SaveFailureText.h"

#include "core/errors/ModMessage.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "messages/MC.h"
#include "picture/edit/KavioImgSaveFileTypes.h"
#include "runtime/files/FileErrors.h"

#include <cerrno>
#include <cstring>

namespace kavio::SaveFailureText {

namespace {

// The folder that holds the target, by the name the user sees.
QString FolderNameOf(const FolderItem& target) { return target.Parent().DisplayName(); }

} // namespace

QString For(const FolderItem& target, int err, const QString& why, bool fileRefused) {
    if (FileErrors::IsVolumeFull(err)) return MC::FillMsg(MC::Msg_FileAction_VolumeFull(), FolderNameOf(target));
    if (err == EROFS) return MC::FillMsg(MC::Msg_FileAction_ReadOnlyVolume(), FolderNameOf(target));
    // The flag fileRefused counts for these two errors alone: with EACCES it names the file when
    // true and the folder when false, and for other errors it is ignored.
    if (err == EACCES || err == EPERM) {
        if (fileRefused) return MC::FillMsg(MC::Msg_FileAction_CannotWriteFile(), target.DisplayName());
        return MC::FillMsg(MC::Msg_FileAction_CannotWriteDir(), FolderNameOf(target));
    }
    // With err 0 there is no system error to describe, so the writer's text stands in. strerror
    // answers in the locale's encoding and may reuse its buffer, hence the immediate conversion to
    // a QString.
    const QString reason = err != 0 ? QString::fromLocal8Bit(std::strerror(err)) : why;
    return MC::FillMsg(MC::Msg_FileAction_CannotWriteReason(), target.DisplayName(), reason);
}

QString WritableTypes() {
    QStringList names;
    for (const FileTypeRef& t : KavioImgSaveFileTypes::AllFileTypes()) {
        names << KavioGraphicsExporter::NormalizeFormatName2Type(t->UTI());
    }
    return names.join(QStringLiteral(", "));
}

QString UnwritableType(const FolderItem& target) {
    return MC::FillMsg(MC::Msg_SaveImg_CannotWriteType(), target.DisplayName()) + QLatin1Char(' ') +
           MC::FillMsg(MC::Msg_SaveImg_WritableTypes(), WritableTypes());
}

void TellSaveFailed(const QString& explanation) {
    ModMessage::Msg_ShowMessage(MC::FillMsg(MC::Msg_Fail(), MC::Act_SaveImg()),
                                explanation + QChar(13) + MC::Msg_FileAction_UseSaveAs(), MC::OK(), QString(), 3);
}

} // namespace kavio::SaveFailureText
