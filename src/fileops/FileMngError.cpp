/*
 * Folds failures into the program's own codes: an errno value passes through the runtime's file
 * codes on the way, except a full disk and a cancel, which are picked out first.
 */
#include "fileops/FileMngError.h"

#include "messages/MC.h"
#include "runtime/files/FileErrors.h"

#include <cerrno>

namespace kavio::FileMngError {

int FromRuntimeCode(int runtimeCode) {
    switch (runtimeCode) {
    case FileErrors::None: return Success;
    case FileErrors::DestinationMissing:
    case FileErrors::NotFound: return NotFound;
    case FileErrors::AccessDenied:
    case FileErrors::InUse: return Locked;
    case FileErrors::InvalidName: return InvalidParam;
    default: return Unexpected;
    }
}

int FromErrno(int err) {
    // Both tests must come before the translation below: FromRuntimeCode has no case that answers
    // VolumeFull or Cancelled, so either would end as another code.
    if (FileErrors::IsVolumeFull(err)) return VolumeFull;
    if (err == ECANCELED) return Cancelled;
    return FromRuntimeCode(FileErrors::FromErrno(err));
}

QString VolumeFullText(const QString& destinationName) {
    return MC::FillMsg(MC::Msg_FileAction_VolumeFull(), destinationName);
}

QString SourceLeftText(const QString& sourceName) { return MC::FillMsg(MC::Msg_FileAction_SourceLeft(), sourceName); }
QString TrashEntryLeftText(const QString& itemName) {
    return MC::FillMsg(MC::Msg_FileAction_TrashEntryLeft(), itemName);
}

} // namespace kavio::FileMngError
