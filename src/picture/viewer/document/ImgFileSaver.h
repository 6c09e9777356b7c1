// ImgFileSaver: writes the picture of a picture-viewer tab to a file, over a
// given file (Save) or to one the user picks in the save dialog (SaveAs). It
// queues the writing as a save task on the saves' worker
// (ModelBackground::Saves), which first checks, asking the disk there and
// never on the main thread, that the target can be written
// (TSavePicture::TargetRefusal: an existing file not locked, in a folder that
// takes new files and lets the file go) and, for Save, that it is still
// there: a refused save ends with SaveEnd::Failure::Refused (TellCannotWrite
// names what refuses), a vanished target with SaveEnd::Failure::Gone. The
// editable picture of the tab makes one per tab and reuses it.
//
// Save also refuses, with the failure message (SaveFailureText), a file
// whose format the picture writer cannot write (GIF, a name without an
// image type).
//
// True from Save or SaveAs means queued, not written. The task runs later,
// and reads the target's facts then. A save over the file (Save) given the tab's Identity writes only
// while the target is still the file noted there, checked before the
// picture is encoded and again just before the new file takes the name: a
// file another program replaced or rewrote meanwhile, also while the new
// file was being written, is left alone (SaveEnd::Failure::ChangedOnDisk). Every save given an Identity
// notes there the file it wrote. When the save ends, the Ended callback
// (main thread) learns the file actually written, or why none was (a
// cancel, a file changed on disk, a write that failed: its errno value and
// text). The saver itself tells nothing of what happens after queueing. A queued
// save keeps the program from finishing its quit until it has ended
// (AppQuitLocker). A save queued while the program quits (AppQuitting: a
// picture window's close question answered Save) goes first and stops the
// background work that is not a save, which the quit ends anyway, so the
// quit waits for the save, not for a long batch ahead of it.
//
// The file written keeps the metadata of Source, the file the picture was
// read from (nil: none is carried).
//
// The saved picture is a snapshot of the one given (the same pixels, its own
// picture object), so the tab may go on using and releasing its picture
// while the save runs.
//
// The cannot-write message: "画像の保存に失敗しました", the explanation
// "「<name>」はロックされているか、...上書きできません。" CR "「別名で保存」を利用して
// 他の場所に保存して下さい。", one OK button, the stop icon.
//
// Main thread only (the dialog and the message are modal), but for the
// BeforeWrite callback, which runs on the save's worker. An unsupported
// format chosen in SaveAs raises the writer's UnsupportedFormatException.
#pragma once

#include "picture/viewer/document/SaveEnd.h"
#include "picture/viewer/document/TabFileIdentity.h"
#include "runtime/FolderItem.h"
#include "runtime/Picture.h"
#include "runtime/PictureSource.h"

#include <functional>
#include <memory>

namespace kavio {

class TSavePicture;

class ImgFileSaver {
public:
    // How the queued save ended: the file it wrote, or why it wrote none.
    using Ended = std::function<void(const SaveEnd& end)>;
    // Called on the save's worker with the target once it may be written,
    // before anything is written.
    using BeforeWrite = std::function<void(const FolderItem& target)>;

    ImgFileSaver();
    virtual ~ImgFileSaver();
    ImgFileSaver(const ImgFileSaver&) = delete;
    ImgFileSaver& operator=(const ImgFileSaver&) = delete;

    // The target: set by the caller before Save; SaveAs replaces it by the
    // dialog's choice (nil after Cancel).
    FolderItem DestF;
    // Where the picture came from; set by the caller before Save or SaveAs.
    PictureSource Source;
    // Which file the tab's picture stands for (nullptr: no check, nothing
    // noted); set by the caller before Save or SaveAs.
    std::shared_ptr<TabFileIdentity> Identity;

    // False without a target (silently) and for a target whose format
    // cannot be written (with the message); otherwise queues the save and
    // answers true.
    bool Save(const Picture& picture, Ended ended = {});
    // Whether the picture writer writes the format the file's name says.
    static bool CanWriteFormatOf(const FolderItem& file);
    // Asks for a file in the save dialog (opened in DestF's folder with its
    // name), picks the writer by the chosen name's extension, then as Save.
    // False for Cancel (silently).
    bool SaveAs(const Picture& picture, Ended ended = {});

    void SetBeforeWrite(BeforeWrite beforeWrite) { beforeWrite_ = std::move(beforeWrite); }

    // Tells that `target` cannot be written, naming the file (byFile) or its
    // folder (SaveEnd::Failure::Refused).
    static void TellCannotWrite(const FolderItem& target, bool byFile);

    // The save task queued last while the background manager still holds
    // it; nullptr before the first and once it has been let go.
    std::shared_ptr<TSavePicture> SaveTask() const { return saveTask_.lock(); }

    // Has no effect; kept for subclasses.
    virtual void OnSaved() {}

private:
    // check: write over the target only while it is still Identity's file.
    bool PrQueue(const Picture& picture, std::shared_ptr<class KavioGraphicsExporter> writer, bool check,
                 Ended ended);
    BeforeWrite beforeWrite_;
    std::weak_ptr<TSavePicture> saveTask_;
};

} // namespace kavio
