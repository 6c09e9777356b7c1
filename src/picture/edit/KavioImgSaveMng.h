// KavioImgSaveMng: saving a picture under a name the user chooses. The save
// dialog lists the four picture-save types (the one matching the suggested
// name's extension first); the extension of the chosen name picks the
// picture writer; the writer's settings dialog comes next, and a cancel
// there brings the save dialog back.
//
// A name whose extension names no type the writer can write (x.gif, x.xyz)
// is not written: a message says which types can be written and the save
// dialog asks again. A name without an extension is written as TIFF. A
// failed write is logged by the writer and told to the user through
// ModMessage ("画像の保存に失敗しました") by its true reason (SaveFailureText:
// a full disk as a full disk); the old file stays as it was.
//
// Threads: main thread only (modal dialogs). Failures of the dialogs reach
// the caller.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/Picture.h"
#include "runtime/PictureSource.h"

#include <QtCore/QString>
#include <memory>

namespace kavio {
class KavioGraphicsExporter;
}

namespace kavio::KavioImgSaveMng {

// The filter text of a save dialog for the name: ";" followed by the type
// names joined by ";", TIFF, JPEG, PNG, BMP with the type of the name's
// extension (case ignored) moved to the front.
QString GetFilters(const QString& name);

// Asks where to save the picture, opening in the folder (nil: the dialog's
// default) with the name suggested (when not empty; a file's name as the
// file system holds it, kept when the user accepts it as shown), and writes
// it. The written file, or nil when nothing was written (no picture,
// Cancel, a failed write, a quit begun during the write); `written`, where
// given, learns its facts as it was written. The file written keeps the
// metadata of the picture's source, the file it was read from (nil: none is
// carried). The write and the look at a refusal run on a worker while the
// windows keep answering (the main thread asks the disk nothing); the call
// returns once it has ended.
FolderItem SavePictureAs(const Picture& picture, const FolderItem& folder, const QByteArray& name,
                         const PictureSource& source = {}, FileStat* written = nullptr);

// The writer for a file name by its extension: TIFF for a name without
// one; nullptr when the extension names no type the writer can write.
std::shared_ptr<KavioGraphicsExporter> WriterForName(const QString& name);

} // namespace kavio::KavioImgSaveMng
