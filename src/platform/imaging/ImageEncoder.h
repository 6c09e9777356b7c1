// Encoding an image into a file, safely: the bytes go to a temporary file in
// the target's folder that is renamed over the target only when the encoder
// succeeded, so a failed write leaves the old file as it was and leaves no
// temporary file behind.
//
// Replacing a file this way gives the target a new inode. What the user set
// on the old file travels to the new one before the rename: its permission
// bits and its user attributes ("user.*": comment, tags, labels; see
// runtime/files/FileFacts.h). An attribute that cannot be carried over (a
// file system without user attributes) does not fail the write; it is noted.
//
// The picture is encoded in memory, then written to the file, flushed and
// synced, each step checked. Given the picture's source (the file it was
// read from), the file written also keeps that file's metadata and colour
// profile where its format holds them (ImageMetadata.h).
// A copy that fails leaves the picture written without them and a line in
// the developer log; it never fails the write.
//
// A write that fails part-way can be simulated with SafeSave::ScopedWriteFault.
// WriteNewImageFile makes a new file and never replaces one.
//
// Threads: any thread.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/PictureSource.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <functional>

namespace kavio::imaging {

// Whether an encoder for the Qt format name ("png", "jpeg", "bmp", "tiff",
// "gif", ...) is installed.
bool CanEncode(const QByteArray& qtFormat);

// The bytes a file written by WriteImageFile would hold, without a source's
// metadata, made in memory only (a preview of what a format and quality
// give). False with `error` set as WriteImageFile's, short of the file's
// own failures.
bool EncodeImage(const QImage& image, const QByteArray& qtFormat, int quality, QByteArray* bytes,
                 QString* error = nullptr);

// Writes `image` to `path` in the Qt format with a quality of 0-100, or -1 for
// the encoder's default. Answers false with `error` set when the quality is
// out of range, there is no encoder, the encoder fails, or the file cannot be
// written; the target is then untouched. A symbolic link at `path` is
// written through: the file it leads to is replaced.
bool WriteImageFile(const QImage& image, const QString& path, const QByteArray& qtFormat, int quality,
                    QString* error = nullptr);
// The same, keeping the metadata of the picture's source.
bool WriteImageFile(const QImage& image, const QString& path, const QByteArray& qtFormat, int quality,
                    const PictureSource& source, QString* error = nullptr);
// The same at the item's path, by its bytes (a name that is not UTF-8 is
// written as well). A failed system call (a full disk: ENOSPC or EDQUOT; a
// read-only disk: EROFS; ...) leaves its errno value in `errnoValue`, which
// is 0 for every other failure (no encoder, the encoder refused).
//
// `stillTarget`, when given, is asked once the new file is whole on the
// disk, just before it takes the target's name: whether what stands there
// is still the file the caller means to replace (another program may have
// put its own there, or rewritten it, while the picture was encoded and
// written). When it answers false nothing is replaced: the new file goes,
// the target stays as the other program left it, and the write fails with
// `error` saying so (errno value 0).
bool WriteImageFile(const QImage& image, const FolderItem& target, const QByteArray& qtFormat, int quality,
                    const PictureSource& source, QString* error = nullptr, int* errnoValue = nullptr,
                    const std::function<bool()>& stillTarget = {});

// Writes `image` as a new file in `folder`, never replacing anything: the
// bytes go to a new file of ours there (files::NewFile), which then takes
// the name that `freeName` proposes by a step that refuses an existing name,
// and the folder is synced. When
// another program took that name meanwhile, `freeName` is asked again (it
// should propose the next free name), a few times at most. Answers the new
// file, or nil with `error` set (no name proposed, every name taken, or the
// failures of WriteImageFile); nothing is then left behind. The new file's
// permissions are the usual ones of a new file (the user's umask).
FolderItem WriteNewImageFile(const QImage& image, const FolderItem& folder,
                             const std::function<QString()>& freeName, const QByteArray& qtFormat, int quality,
                             QString* error = nullptr);
// The same, keeping the metadata of the picture's source.
FolderItem WriteNewImageFile(const QImage& image, const FolderItem& folder,
                             const std::function<QString()>& freeName, const QByteArray& qtFormat, int quality,
                             const PictureSource& source, QString* error = nullptr);

} // namespace kavio::imaging
