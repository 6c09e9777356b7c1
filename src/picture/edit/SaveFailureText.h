// SaveFailureText: what the user is told when a picture could not be saved,
// by the true reason: a full disk (or quota) as a full disk, a read-only
// disk as read-only, a folder that refused the new file as locked or not
// writable, a file that refused to be replaced (another user's in a folder
// with the sticky bit, a locked file) as the file, else the system's own
// words; a file whose format the picture
// writer cannot write (GIF) by that. TellSaveFailed shows one of them as
// the failure message, with the advice to use Save As.
//
// Main thread for TellSaveFailed (a modal message); the texts on any thread.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QString>

namespace kavio::SaveFailureText {

// Why writing `target` failed: `err` is the errno value of the system call
// that failed (0 when none did), `why` the writer's own text; `fileRefused`
// when a refusal (EACCES, EPERM) was the file's own, not its folder's
// (TSavePicture::IsFileRefusal).
QString For(const FolderItem& target, int err, const QString& why, bool fileRefused = false);

// "JPEG, PNG, TIFF, BMP": the formats a picture can be saved in.
QString WritableTypes();

// Why `target` is not written in its own format, and which formats can be.
QString UnwritableType(const FolderItem& target);

// "画像の保存に失敗しました" with the explanation, a carriage return and
// "「別名で保存」を利用して他の場所に保存して下さい。", one OK button, the stop icon.
void TellSaveFailed(const QString& explanation);

} // namespace kavio::SaveFailureText
