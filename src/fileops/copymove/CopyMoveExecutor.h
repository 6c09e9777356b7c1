// CopyMoveExecutor: carries out every copy and move of files and folders into
// a destination folder. CopyMove plans one CopyMoveAction per source (a
// refusal ends the request before anything changes), asks the collision
// questions on the main thread (folders first; a merge expands a folder into
// its items; then files), runs the plan in order through the copy engine and
// stops at the first failure, answering a file-manager error code
// (FileMngError); with showErrors a failure is shown to the user
// (ShowFileMngError).
//
// File safety: nothing is ever replaced. An item in the way is set aside
// under a free "_old" name ("keepboth" keeps it; "replace" deletes it for good
// once the new copy is on disk, never following a link out of it); a copy
// appears whole or not at all; a move across file systems deletes its source
// only once the copy is flushed; a stop or cancel leaves the actions before it
// done and the rest untouched. The source folders of a merged move are
// removed after the last action, and only when they hold nothing at all. Of
// a move across file systems only what was copied and is unchanged is
// deleted; a source edited or added to meanwhile stays (code 12). A source
// moved out of a trash's "files/" folder takes its trash entry (".trashinfo")
// with it; one that stayed keeps it. An entry that cannot be removed (its
// unlink refused) is told (code 13) and removed when the trash is next read.
//
// Threads: CopyMove on the main thread, which asks the disk nothing: the plan,
// the collision questions' facts and the facts of the error's message are
// read on a worker (AskResolveCollision asks each question on the main thread
// and may run on any one thread), and Execute runs as one task on a task
// manager of its own (one worker, with the progress window naming the item at
// work; its Stop ends the run with 999), while the main thread waits in an
// event loop that keeps painting and running timers. A program quitting
// while the plan waits for its disk ends the request as cancelled (999).
// Execute may also be called directly on any one thread;
// Progress() is read and cancelled from any thread. GetLastAction after
// Execute has returned.
//
// Failures: Execute answers a code (a runtime exception gives 1000); the
// constructors raise InvalidParamException; a question's exception passes on.
#pragma once

#include "fileops/copymove/CollisionQuestion.h"
#include "fileops/copymove/CopyMoveAction.h"
#include "runtime/FolderItem.h"

#include <QtCore/QList>
#include <memory>
#include <vector>

namespace kavio {

class CopyEngine;
class CopyProgress;
class FileSys;

class CopyMoveExecutor {
public:
    // The whole request (main thread). question: null asks with the dialog.
    static int CopyMove(const QList<FolderItem>& sources, const FolderItem& destinationFolder, bool isCopy,
                        bool rename, bool showErrors, std::shared_ptr<CollisionQuestion> question = nullptr);
    // Shows the message for a code through ModMessage; nothing for 0, 7, 999
    // and codes without a text. Either item may be nil or missing.
    static void ShowFileMngError(int code, bool isCopy, const FolderItem& source, const FolderItem& destination);
    // The message's text alone (empty: none is shown), read from the items'
    // disk (any thread).
    static QString FileMngErrorText(int code, const FolderItem& source, const FolderItem& destination);

    explicit CopyMoveExecutor(const CopyMoveActionRef& action);
    // Raises InvalidParamException for an empty list or a copy among moves
    // (or a move among copies).
    explicit CopyMoveExecutor(const QList<CopyMoveActionRef>& actions);
    ~CopyMoveExecutor();
    CopyMoveExecutor(const CopyMoveExecutor&) = delete;
    CopyMoveExecutor& operator=(const CopyMoveExecutor&) = delete;

    // Who answers the collision questions (null: the dialog).
    void SetQuestion(std::shared_ptr<CollisionQuestion> question) { question_ = std::move(question); }
    // The progress sink and cancel flag of the run (null: a private one) and
    // the engine's system calls (null: the kernel's). Set before Execute;
    // both must outlive it.
    void SetProgress(CopyProgress* progress);
    void SetFileSys(FileSys* sys) { sys_ = sys; }
    CopyProgress& Progress() const { return *progress_; }

    // The plan itself, not a copy.
    QList<CopyMoveActionRef>& GetActions() { return actions_; }
    CopyMoveActionRef GetLastAction() const { return lastAction_; }
    // Sources of moves across file systems that stayed beside their copies
    // (changed since their copy, or not deletable): the run answers 12.
    const QList<FolderItem>& SourcesLeft() const { return sourcesLeft_; }
    // Items moved out of a trash whose entries there could not be removed,
    // at their new places: the run answers 13.
    const QList<FolderItem>& TrashEntriesLeft() const { return trashEntriesLeft_; }
    bool GetIsCopy() const { return isCopy_; }

    // Asks the questions and expands merged folders; false when the user
    // cancelled one (methods answered before stay, nothing else is asked).
    bool AskResolveCollision();
    // Runs the plan; 0 when every action ran.
    int Execute();

private:
    void AskFor(bool folders, QString* answerForAll, bool* cancelled);
    void ExpandMerges();
    int RunAction(const CopyMoveActionRef& action, CopyEngine& engine, int* deleteFailure);
    void RemoveEmptiedSources();
    void ForgetSourcesThatLeftTheTrash();

    // Single steps of a run.
    FolderItem RenameOldItem(const FolderItem& item);
    int CopyMoveItem(const FolderItem& source, const FolderItem& destination, bool isCopy, CopyEngine& engine);
    int MkDir(const FolderItem& destination);
    int DeleteItem(const FolderItem& item);
    int DeleteEmptyFolder(const FolderItem& folder);
    static bool IsFolderEmpty(const FolderItem& folder);
    static int LastErrorCode2FileMngErr(int runtimeCode);

    QList<CopyMoveActionRef> actions_;
    bool isCopy_ = true;
    CopyMoveActionRef lastAction_;
    std::shared_ptr<CollisionQuestion> question_;
    std::unique_ptr<CopyProgress> ownProgress_;
    CopyProgress* progress_ = nullptr;
    FileSys* sys_ = nullptr;
    // Source folders of merged moves, in plan order (parents first).
    std::vector<FolderItem> mergedSources_;
    QList<FolderItem> sourcesLeft_;
    QList<FolderItem> trashEntriesLeft_;
};

} // namespace kavio
