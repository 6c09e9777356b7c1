// Renamer: one batch rename: the files, each in a RenamerEntry, and the rule
// script that names them. Setting the script compiles it once and recomputes
// every entry: the statement makes the name, the job adjusts it (keeps the
// present extension when asked, replaces colons, makes it free in the
// folder) and tests it; Execute then renames the files of the entries that
// hold no stop error (type 3).
//
// The renamer never loses a file:
// - Scripts and names compare exactly: a script that differs only in letter
//   case recomputes; a new name that differs from the present one only in
//   letter case is looked up in the folder like any other (the file itself
//   does not count against it, where the file system ignores case).
// - The preview looks at the whole job: an entry whose final name an earlier
//   entry of the same folder gets is stopped.
// - Names that a Linux folder cannot hold ("/", NUL, over 255 bytes) and
//   files whose present name is not UTF-8 are stopped.
// - Execute renames without ever replacing an item. A name equal to the
//   present one is left alone. A rename that fails (the name taken
//   meanwhile, the file gone, refused) is recorded on its entry as a stop
//   error with the reason and the others go on; nothing is rolled back.
//   Renamed entries then hold the renamed items, so a second Execute changes
//   nothing. Each rename is told to ItemMoves.
//
// The preview asks the files' disk on workers only (a disk that does not
// answer holds it alone): SetScript makes every entry's name from the script
// aside (at once, or, for a script that uses the files' size or dates, once
// a worker has read those facts), and a worker looks up which names are free
// in their folders; the entries take the names on the main thread and are
// tested then, so until OnFinish (IsPreviewing) the entries hold what they
// held and nothing is executed. A newer script supersedes the look of an
// older one, whose late answer is dropped.
//
// The hooks are tasks run on the main thread: OnUpdate after each entry is
// done (the entry as parameter), OnCompileErr when the script does not
// compile (the error as parameter), OnFinish after every recomputation.
//
// The job's two windows are made by makers the windows' part registers and
// held weakly: a window closed by its close box is made anew on the next
// open. Main thread only (ExecuteLater's renames run on a worker).
#pragma once

#include "renamer/job/RenamerEntry.h"
#include "runtime/FolderItem.h"
#include "tasks/Task.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kavio {

namespace RenamerNames {
class FolderNames;
}

class RenamerStatement;
class FileSys;
class Renamer;
using RenamerRef = std::shared_ptr<Renamer>;

// A window of a job, as the job opens it.
class RenamerJobWindow {
public:
    virtual ~RenamerJobWindow() = default;
    // Binds the job and shows the window modally; returns when it closed.
    virtual void InitWithRenamer(const RenamerRef& job) = 0;
};

class Renamer : public std::enable_shared_from_this<Renamer> {
public:
    // A job for the files, one entry each, in order (nil items left out).
    static RenamerRef New(const QList<FolderItem>& files = {});

    // Appends an entry for the file; nothing for the nil item. The current
    // script is not applied to it.
    void AddFile(const FolderItem& file);

    const QString& Script() const { return lastScript_; }
    // Records the script and recomputes every entry; nothing when it equals
    // the script last set. The empty script only clears the record (and
    // drops a look still running). The entries are done when OnFinish runs:
    // at once when no name needs a look in its folder, else once the
    // worker's answer is taken.
    void SetScript(const QString& script);
    // True from a SetScript until its entries are done.
    bool IsPreviewing() const { return previewing_; }

    int64_t Count() const { return int64_t(entries_.size()); }
    // None outside 0 .. Count - 1.
    RenamerEntryRef GetEntryAtIndex(int64_t index) const;

    // The windows: shown when open, else made by their maker and bound.
    void OpenFileListWindow();
    void OpenEditorWindow();
    // Forget the window, then close it; nothing without one.
    void CloseEditorWindow();
    void CloseFileListWindow();
    QWidget* FileListWindow() const { return flWindow_; }
    QWidget* EditorWindow() const { return editorWindow_; }

    // What Execute did.
    struct Outcome {
        int64_t renamed = 0;
        int64_t failed = 0;
    };
    // Renames the files of the entries without stop errors. The flag is the
    // file-list window's check box; it does not change what happens. Nothing
    // is renamed while the preview is not done (IsPreviewing).
    Outcome Execute(bool shouldSaveExtension = true);
    // Execute with the renames made on a worker (a disk that does not answer
    // holds it alone): the entries take the outcome on the main thread, then
    // `then` gets it (at once when there is nothing to rename). The entries
    // and the script are not to be changed meanwhile (IsExecuting).
    void ExecuteLater(std::function<void(Outcome)> then);
    bool IsExecuting() const { return executing_; }

    TaskRef OnUpdate;
    TaskRef OnFinish;
    TaskRef OnCompileErr;
    // Keep the present extension: a new name with another extension gets it
    // added.
    bool ShouldSaveExtension = true;

    // The system calls of the renames (tests); null for the kernel's.
    void SetFileSys(FileSys* sys) { sys_ = sys; }

    // The makers of the windows: each makes a widget that is a
    // RenamerJobWindow (the widget deletes itself when closed).
    using WindowMaker = std::function<QWidget*()>;
    static void SetWindowMakers(WindowMaker fileList, WindowMaker editor);

    ~Renamer();

private:
    Renamer();
    // One rename of Execute: planned from an entry on the main thread, made
    // where RunSteps runs (it asks the disk; any thread, it touches no
    // entry), taken into the entry on the main thread.
    struct Step {
        RenamerEntryRef entry;
        FolderItem file;
        QByteArray name;
        int error = 0; // errno of the rename; 0 when done
    };
    std::vector<Step> PlanSteps() const;
    static void RunSteps(FileSys& sys, std::vector<Step>& steps);
    Outcome ApplySteps(const std::vector<Step>& steps);

    // The name an entry asks for once adjusted, and the free name its folder
    // has for it: planned on the main thread, looked up where LookUpNames
    // runs (any thread: it touches no entry), taken into the entry on the
    // main thread.
    struct NameLookup {
        FolderItem file;
        QByteArray made;                     // the script's name
        std::vector<RenamerErrorRef> errors; // the script's findings
        bool adjust = false; // false: the entry keeps its name as it stands
        bool look = false;   // whether `asked` is looked up (else found = asked)
        QByteArray asked, body, extension;
        QString note;
        QByteArray found;
    };
    // Makes the entries' names with the statement (from the files' facts,
    // by entry, when it reads them), then takes them at once or looks up
    // their free names on a worker first.
    void MakeNames(RenamerStatement& statement, const std::vector<FileStat>* facts, bool resetFirst);
    // Makes every entry's name aside and plans its lookup into `lookups`.
    void RecomputeEntries(RenamerStatement& statement, const std::vector<FileStat>* facts,
                          std::vector<NameLookup>& lookups);
    NameLookup PrPlanValidFileName(const RenamerEntry& entry) const;
    static void LookUpNames(std::vector<NameLookup>& lookups);
    // Adjusts and tests the entries with the lookups' answers, then finishes.
    void TakeNames(const std::vector<NameLookup>& lookups);
    RenamerErrorRef PrDoNamingValidation(const QByteArray& name) const;
    // Stops every entry whose final name an earlier entry of its folder gets.
    void StopSharedNames();
    void OpenWindow(QPointer<QWidget>& held, const WindowMaker& maker, const char* which);
    static void CloseWindow(QPointer<QWidget>& held);

    std::vector<RenamerEntryRef> entries_;
    QString lastScript_;
    QPointer<QWidget> flWindow_;
    QPointer<QWidget> editorWindow_;
    FileSys* sys_ = nullptr;
    bool executing_ = false;
    bool previewing_ = false;
    uint64_t preview_ = 0; // the latest look; an older one's answer is dropped
    // The statement of the latest script while a worker reads its files'
    // facts; none otherwise.
    std::unique_ptr<RenamerStatement> waiting_;
};

} // namespace kavio
