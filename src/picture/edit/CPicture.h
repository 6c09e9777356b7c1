// CPicture: one picture that can be dropped from memory and brought back on
// demand; the picture viewer keeps each undo step of an edited picture as
// one. Released, it either writes the picture to a temporary file of its own
// (when it was changed, or when there is no file to reload it from) or simply
// forgets it (when it can be read again from its source file). Asking for the
// picture again reloads it: from the temporary file first, from the source
// file second. The temporary file is a lossless PNG at 72 dpi in the private
// folder of TempFolderItem ("cpicture"), deleted with the object.
//
// A step read back from its source file is read the way its picture was
// first read (PictureFileReading, given at construction): a picture opened
// as stored comes back as stored, one opened upright comes back upright.
//
// A step released to its source file notes the file's time, size and inode.
// When the file has changed by the time the step is wanted again, Picture()
// logs it and answers nothing: the step is lost, but another picture never
// passes for it.
//
// Loads and releases log their duration to the developer log under
// "CPicture" ("Load: from tempfile=tmp123(4ms)", "Release: sourcefile=...").
//
// Errors: ReleaseNow raises IOException when the temporary file cannot be
// written; the picture then stays in memory. A file that cannot be read
// makes Picture() answer nothing; nothing is raised.
//
// Threads: ids come from a locked counter, so objects may be made on any
// thread; one object is used by one thread at a time (its undo stack
// serialises its edits).
#pragma once

#include "picture/edit/MPicMng.h"
#include "picture/edit/TempFolderItem.h"
#include "runtime/FolderItem.h"
#include "runtime/files/FileIdentity.h"
#include "runtime/Picture.h"
#include "runtime/PictureFileReading.h"

#include <QtCore/QDateTime>
#include <cstdint>
#include <memory>
#include <optional>

namespace kavio {

class CPicture {
public:
    // Either may be nil; both nil is logged and gives an object that never
    // has a picture. `reading` is how the file is read when the picture is
    // wanted again.
    CPicture(const kavio::Picture& picture, const FolderItem& file,
             PictureFileReading reading = PictureFileReading::Upright);
    // A new blank 32-bit picture of that size at 72 dpi, with no file.
    CPicture(int64_t width, int64_t height);
    ~CPicture();
    CPicture(const CPicture&) = delete;
    CPicture& operator=(const CPicture&) = delete;

    // The picture, reloaded when released; nil when it cannot be had. With
    // readOnly false the object is marked changed first.
    kavio::Picture Picture(bool readOnly);
    // The pixels to draw on (a QPainter on it) or to take the mask from (its
    // alpha channel); both mark the object changed. Nil without a picture.
    QImage* Graphics();
    QImage* Mask();
    // The pixels for reading; does not mark the object changed.
    QImage* RGBSurface();

    // Sizes from construction (0 when made from a file alone), also while
    // released; MemSize is width × height × 4.
    int64_t Width() const { return width_; }
    int64_t Height() const { return height_; }
    int64_t MemSize() const { return memSize_; }

    // The source file as it stood when its picture was read (on the thread
    // that read it): a release of the unchanged picture keeps this as what
    // the reload compares with, and asks the file system nothing (a tab
    // switch releases on the main thread). Without it the release looks.
    void NoteSourceAsRead(const FileIdentity& asRead);
    // Drops the picture from memory, writing the temporary file first when
    // needed. Release is the same.
    void ReleaseNow();
    void Release() { ReleaseNow(); }
    // Makes sure the object has a temporary file of its own, so that it no
    // longer needs its source file (which is about to be written over): a
    // picture read only for the copy leaves memory again, one in memory
    // stays. False when no picture can be had. Raises IOException as
    // ReleaseNow does.
    bool KeepOwnCopy();

    bool IsOnMemory() const { return sourcePicture_ != nullptr; }
    bool Initted() const { return id_ > 0; }
    bool IsCorrectID(int64_t id) const { return id == id_; }
    int64_t ID() const { return id_; }

    // True once the picture was, or may have been, changed. Set here, never
    // cleared here; callers may set it either way.
    bool IsChanged() const { return isChanged_; }
    void SetIsChanged(bool changed) { isChanged_ = changed; }

    const FolderItem& SourceFile() const { return sourceFile_; }
    // The temporary file; nil before the first write.
    FolderItem TempFile() const { return tempFile_ ? tempFile_->Item() : FolderItem(); }

    // The counter the ids come from, shared by the class; made once.
    static std::shared_ptr<SafeCounter> IDCounter();
    static void SetIDCounter(std::shared_ptr<SafeCounter> counter);

private:
    // What a source file looked like when the step was released to it.
    struct SourceStamp {
        bool exists = false;
        FileTime modified;
        int64_t length = 0;
        uint64_t device = 0;
        uint64_t inode = 0;
        bool operator==(const SourceStamp&) const = default;
    };
    static SourceStamp StampOf(const FolderItem& file);

    kavio::Picture LoadFromSource(double t0);
    // Writes the picture in memory to the temporary file (made on first
    // need) at 72 dpi; raises IOException naming the operation.
    void PrWriteTempFile(const QString& operation);

    std::optional<SourceStamp> readStamp_;
    FolderItem sourceFile_;
    PictureFileReading sourceReading_ = PictureFileReading::Upright;
    int64_t memSize_ = 0;
    int64_t width_ = 0;
    int64_t height_ = 0;
    bool isChanged_ = false;
    int64_t id_ = 0;
    std::unique_ptr<TempFolderItem> tempFile_;
    kavio::Picture sourcePicture_;
    std::optional<SourceStamp> releasedStamp_;
};

} // namespace kavio
