// TSavePicture: the picture edit that writes one picture to one file through
// a picture writer. It is the saving step of the picture viewer and the last
// member of the folder window's per-file groups (open, edit, save; open,
// save in the new format, move). Its result is always nil.
//
// Run: the constructor's picture, else the one it is given (none: code 4).
// No target: code 4. A target that cannot be written (FileStat::IsLocked on
// an existing file, or a folder that is missing, locked or unwritable: the
// file is replaced through a temporary file beside it) gives code 103 and
// asks for another place, as does ShouldOpenSettingOnRun. The location
// dialog runs on the main thread while the worker waits; a chosen file is
// checked afresh and written, or asked for again while it cannot be
// written; Cancel ends the run with code 1. Without a writer the target's
// extension picks one (no image type: code 4; a type the writer cannot
// write, such as GIF: the writer raises and the run ends with 10000). A
// failed write: 10000, the target untouched, and why kept (WriteFailure,
// WriteErrno). A subclass may ask that the target still be the file it
// means to replace (TargetStillAsRead), checked just before the new file
// takes its name: when it is not, nothing is replaced and the run ends with
// ErrorTargetChanged. After a successful write the
// containing folder's modification time is set to now, the status reads
// "終了しました" and the task lets go of the target and the picture.
//
// Source: the file the picture was read from (SetSource; not archived). The
// file written keeps its metadata and colour profile where the format holds
// them (KavioGraphicsExporter::SavePicture); without one, none is carried.
//
// Archive: "Class:TSavePicture", "ParamLocation" (the target's path as its
// bytes), "ParamQTG" (the writer's settings string, byte for byte),
// "ArchiveInfoText"; stored by type name. A dictionary without
// "Class:TSavePicture" is ignored.
//
// Threads: made and configured on the main thread, run once on a worker;
// SettingRequested and OpenFormatOptionSettingWindow on the main thread.
#pragma once

#include "picture/edit/PicEditTask.h"
#include "platform/files/ItemPermissions.h"
#include "runtime/FolderItem.h"
#include "runtime/PictureSource.h"

#include <memory>
#include <mutex>

namespace kavio {

class KavioGraphicsExporter;

class TSavePicture : public PicEditTask {
public:
    static constexpr int ErrorNotConfirmed = 1;
    static constexpr int ErrorCannotWrite = 103;
    // Not written: the target was no longer the file to replace.
    static constexpr int ErrorTargetChanged = 409;

    TSavePicture() : TSavePicture(nullptr, FolderItem(), nullptr) {}
    TSavePicture(const Picture& picture, const FolderItem& location, std::shared_ptr<KavioGraphicsExporter> writer);
    ~TSavePicture() override;

    QString FullTypeName() const override { return QStringLiteral("TSavePicture"); }

    std::shared_ptr<KavioGraphicsExporter> ParamQTG() const;
    Picture ParamPicture() const;
    FolderItem ParamLocation() const;
    bool ShouldOpenSettingOnRun() const { return shouldOpenSettingOnRun_.load(); }
    void SetShouldOpenSettingOnRun(bool v) { shouldOpenSettingOnRun_.store(v); }
    PictureSource Source() const;
    void SetSource(const PictureSource& source);
    // After a run that ended with 10000 because the writer failed: why (the
    // writer's text), and the errno value of the system call that failed (0
    // when none did). Empty and 0 otherwise.
    QString WriteFailure() const;
    int WriteErrno() const;
    // After such a run: whether the file itself refused to be replaced (it is
    // another user's in a folder with the sticky bit, or locked), rather
    // than its folder.
    bool WriteRefusedByFile() const;

    // The writer's settings dialog for the target, when both target and
    // writer are set: its answer (true without a dialog); false otherwise.
    // Main thread.
    bool OpenFormatOptionSettingWindow();

    // Why the file cannot be written by replacing it, as the system and the
    // user's locks have it now (ItemPermissions::Replace: an existing file
    // locked or not writable, its folder not taking new items, or not
    // letting the file go: the sticky rule); None when it can. A link is
    // written through: its target, in the target's folder. A missing folder
    // refuses as the folder.
    static ItemPermissions::Refusal TargetRefusal(const FolderItem& file);
    static bool CanWriteTarget(const FolderItem& file) {
        return TargetRefusal(file) == ItemPermissions::Refusal::None;
    }
    // Whether a refusal is the file's own rather than its folder's.
    static bool IsFileRefusal(ItemPermissions::Refusal refusal) {
        return refusal == ItemPermissions::Refusal::Item || refusal == ItemPermissions::Refusal::Sticky;
    }

protected:
    Picture RunPictureTask(const Picture& picture) override;
    // Whether what stands at `target` is still the file this save means to
    // replace; asked on the worker once the new file is whole, just before
    // it takes the target's name. True by default.
    virtual bool TargetStillAsRead(const FolderItem& target) const;
    // The location dialog: true when a file was chosen (it becomes the
    // target), false for Cancel.
    bool SettingRequested(const Picture& picture) override;
    DictionaryRef ArchiveTask() const override;
    void InitTaskWithArchive(const DictionaryRef& settings) override;

private:
    // Asks on the main thread until a writable target is chosen; false for
    // Cancel (or a program that is quitting).
    bool AskForLocation(bool askFirst);
    static void TouchFolderOf(const FolderItem& target);

    mutable std::mutex mutex_; // guards the members below
    std::shared_ptr<KavioGraphicsExporter> paramQTG_;
    Picture paramPicture_;
    FolderItem paramLocation_;
    PictureSource source_;
    QString writeFailure_;
    int writeErrno_ = 0;
    bool writeRefusedByFile_ = false;
    std::atomic<bool> shouldOpenSettingOnRun_{false};
};

} // namespace kavio
