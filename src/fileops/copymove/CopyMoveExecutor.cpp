/*
 * Carries out a list of copies or a list of moves, one action after another, through one
 * CopyEngine. AskResolveCollision comes first: it writes a method into each colliding action it
 * asks about and swaps merged folders for the actions of their items. Execute then hands each
 * action to RunAction, lets the engine finish its moves, and only after that removes emptied
 * source folders and the trash entries of moved items. The plan in actions_ is shared by both
 * phases, and a collision still without a known method ends the run with Exists.
 */
#include "fileops/copymove/CopyMoveExecutor.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "fileops/FileMngError.h"
#include "platform/desktop/Trash.h"
#include "runtime/RuntimeException.h"
#include "runtime/files/CopyEngine.h"
#include "runtime/files/CopyProgress.h"
#include "runtime/files/NewFileBeside.h"

#include <QtCore/QThread>
#include <cerrno>
#include <cstring>

namespace kavio {

namespace {

const QString kExecute = QStringLiteral("CopyMoveExecutor.Execute");

// "merge" is not among them: ExpandMerges has to replace such a folder action before the run. A
// "merge" or an empty method still met on a collision makes RunAction answer Exists.
bool IsKnownMethod(const QString& method) {
    return method == QLatin1String("skip") || method == QLatin1String("replace") ||
           method == QLatin1String("keepboth");
}

} // namespace

CopyMoveExecutor::CopyMoveExecutor(const CopyMoveActionRef& action)
    : CopyMoveExecutor(QList<CopyMoveActionRef>{action}) {}

// ownProgress_ is declared before progress_ in the class and so is built first; the pointer taken
// from it here depends on that order.
CopyMoveExecutor::CopyMoveExecutor(const QList<CopyMoveActionRef>& actions)
    : ownProgress_(std::make_unique<CopyProgress>()), progress_(ownProgress_.get()) {
    if (actions.isEmpty() || !actions.first()) throw InvalidParamException();
    isCopy_ = actions.first()->GetIsCopy();
    for (const CopyMoveActionRef& action : actions) {
        if (!action || action->GetIsCopy() != isCopy_) throw InvalidParamException();
        actions_.append(action);
    }
}

CopyMoveExecutor::~CopyMoveExecutor() = default;

// Null puts the private progress back, so progress_ is never null and Progress() can dereference
// it.
void CopyMoveExecutor::SetProgress(CopyProgress* progress) {
    progress_ = progress ? progress : ownProgress_.get();
}

CollisionFacts CollisionFacts::Read(const FolderItem& source, const FolderItem& destination) {
    CollisionFacts facts;
    facts.source = source;
    facts.destination = destination;
    facts.sourceIsFolder = source.IsFolder();
    facts.destinationIsFolder = destination.IsFolder();
    facts.sourceStat = source.Stat();
    facts.destinationStat = destination.Stat();
    return facts;
}

bool CopyMoveExecutor::AskResolveCollision() {
    bool cancelled = false;
    // The two answers are kept apart, so an answer for all folders, such as "merge", is never
    // applied to files.
    QString folderAnswer, fileAnswer;
    AskFor(true, &folderAnswer, &cancelled);
    if (cancelled) return false;
    // This has to lie between the two rounds: files that come out of a merged folder can collide
    // themselves, and the second round asks about them.
    ExpandMerges();
    AskFor(false, &fileAnswer, &cancelled);
    return !cancelled;
}

// Actions that already carry a method are passed over. With three colliding files and a first
// answer of "skip" for all, the other two get "skip" without a question.
void CopyMoveExecutor::AskFor(bool folders, QString* answerForAll, bool* cancelled) {
    if (!question_) question_ = DialogCollisionQuestion();
    for (const CopyMoveActionRef& action : actions_) {
        QThread::yieldCurrentThread();
        if (action->IsDirectory() != folders || !action->HasCollision() || !action->CollisionSolvingMethod.isEmpty())
            continue;
        if (!answerForAll->isEmpty()) {
            action->CollisionSolvingMethod = *answerForAll;
            continue;
        }
        const FolderItem source = action->GetSource();
        const FolderItem destination = action->GetDestItem();
        // An item that vanished since the collision test leaves the action without a method;
        // should the collision be back at the run, RunAction answers Exists.
        if (!source.Exists() || !destination.Exists()) continue;
        // The facts are read here, the question asked on the main thread.
        const CollisionFacts facts = CollisionFacts::Read(source, destination);
        const bool isCopy = action->GetIsCopy();
        const std::shared_ptr<CollisionQuestion> question = question_;
        // The lambda refers to locals of this loop turn, so it must not run after this call has
        // returned.
        const std::optional<CollisionAnswer> asked = MainThreadCallbackExecutor::Call<CollisionAnswer>(
            [&question, &facts, isCopy] { return question->AskWith(facts, isCopy); });
        // The program quitting answers as a cancel.
        const CollisionAnswer answer = asked.value_or(CollisionAnswer());
        if (!answer.ok) {
            *cancelled = true;
            return;
        }
        action->CollisionSolvingMethod = answer.method;
        if (answer.applyAll) *answerForAll = answer.method;
    }
}

void CopyMoveExecutor::ExpandMerges() {
    bool pending = false;
    for (const CopyMoveActionRef& action : actions_)
        pending = pending || (action->IsDirectory() && action->CollisionSolvingMethod == QLatin1String("merge"));
    if (!pending) return;
    QList<CopyMoveActionRef> plan;
    for (const CopyMoveActionRef& action : actions_) {
        QThread::yieldCurrentThread();
        // The collision is tested again: a folder whose counterpart has gone keeps its single
        // action and is copied or moved whole, its method then unread.
        if (action->IsDirectory() && action->HasCollision() &&
            action->CollisionSolvingMethod == QLatin1String("merge"))
            plan.append(action->ResolveFolderActionToFilesAction(true));
        else
            plan.append(action);
    }
    // Replaced only once the new list is complete, so an exception while a folder is expanded
    // leaves the old plan as it was.
    actions_ = plan;
}

// The first failing action decides the answer. After it rank, in this order, a sync error, sources
// left behind, the engine's own finish code, a failed deletion of a set-aside item and a trash
// entry left over.
int CopyMoveExecutor::Execute() {
    int result = FileMngError::Success;
    int deleteFailure = FileMngError::Success;
    mergedSources_.clear();
    sourcesLeft_.clear();
    try {
        CopyEngine engine(progress_, sys_);
        QList<FolderItem> announced;
        for (const CopyMoveActionRef& action : actions_)
            if (!action->IsMkDirOnly() && action->CollisionSolvingMethod != QLatin1String("skip"))
                announced.append(action->GetSource());
        engine.Announce(announced);
        for (const CopyMoveActionRef& action : actions_) {
            // A cancel breaks the loop but not the method: the engine still finishes the moves
            // already made, and the clean-up below still runs.
            if (progress_->IsCanceled()) {
                result = FileMngError::Cancelled;
                break;
            }
            result = RunAction(action, engine, &deleteFailure);
            if (result != FileMngError::Success) break;
            QThread::yieldCurrentThread();
        }
        // Moves across file systems lose their sources only here, once flushed.
        const int flushed = engine.Finish();
        sourcesLeft_ = engine.SourcesLeft();
        // What the engine reports at its finish counts only when no action failed, so it cannot
        // hide the earlier cause.
        if (result == FileMngError::Success) {
            if (engine.LastSyncError())
                result = FileMngError::FromErrno(engine.LastSyncError());
            else if (!sourcesLeft_.isEmpty())
                result = FileMngError::SourceLeft;
            else if (flushed)
                result = FileMngError::FromErrno(flushed);
        }
        // Must follow Finish: until then the sources of moves across file systems still lie in
        // their folders, which would not be empty.
        RemoveEmptiedSources();
    } catch (const RuntimeException& e) {
        // An exception skips the removal of emptied folders, but the trash step below still runs
        // for whatever had moved.
        ErrMng::LogError(kExecute, e);
        result = FileMngError::Unexpected;
    }
    if (!isCopy_) ForgetSourcesThatLeftTheTrash();
    // A set-aside item that could not be deleted stays the answer.
    if (result == FileMngError::Success) result = deleteFailure;
    if (result == FileMngError::Success && !trashEntriesLeft_.isEmpty()) result = FileMngError::TrashEntryLeft;
    if (result != FileMngError::Success) ErrMng::LogError(kExecute, QStringLiteral("Action Failed"));
    return result;
}

// Replacing "a.txt" renames the old one to "a_old.txt", copies the new one, flushes it and then
// deletes "a_old.txt"; "keepboth" stops short of the deletion.
int CopyMoveExecutor::RunAction(const CopyMoveActionRef& action, CopyEngine& engine, int* deleteFailure) {
    // Set before any step can fail, so that GetLastAction names the action the run stopped at.
    lastAction_ = action;
    LogMng::AddToLog(kExecute, action->ToString());
    FolderItem toDelete;
    if (action->HasCollision()) {
        const QString& method = action->CollisionSolvingMethod;
        if (method == QLatin1String("skip")) return FileMngError::Success;
        if (!IsKnownMethod(method)) return FileMngError::Exists;
        const FolderItem old = RenameOldItem(action->GetDestItem());
        // The collision is tested rather than the rename's result, so an item that disappeared by
        // itself meanwhile also clears the way.
        if (action->HasCollision()) return FileMngError::Locked;
        // The item's new name is on the disk before another takes its old one.
        if (!old.IsNull()) files::SyncFolderOf(old.PathBytes());
        if (method == QLatin1String("replace")) toDelete = old;
    }
    const FolderItem destination = action->GetDestItem();
    const int result = action->IsMkDirOnly() ? MkDir(destination)
                                             : CopyMoveItem(action->GetSource(), destination, isCopy_, engine);
    // After a failure the item set aside stays under its "_old" name, since the deletion below is
    // not reached.
    if (result != FileMngError::Success) return result;
    if (!toDelete.IsNull() && toDelete.Exists()) {
        // The item it replaces goes only once the new one is on disk.
        // A source of an earlier move that stayed is told at the end.
        engine.Flush();
        if (engine.LastSyncError()) return FileMngError::FromErrno(engine.LastSyncError());
        // A move on the same disk is a rename, which the flush leaves alone.
        files::SyncFolderOf(destination.PathBytes());
        // A failed deletion does not stop the run, as the new item is already in place; only the
        // first such code is kept.
        const int deleted = DeleteItem(toDelete);
        if (deleted != FileMngError::Success && *deleteFailure == FileMngError::Success) *deleteFailure = deleted;
    }
    // The source folder cannot go yet, because its items are moved by later actions.
    if (!isCopy_ && action->IsMkDirOnly()) mergedSources_.push_back(action->GetSource());
    return FileMngError::Success;
}

void CopyMoveExecutor::ForgetSourcesThatLeftTheTrash() {
    // Whatever moved, also before a failure or a cancel: an item taken out
    // of the trash takes its trash entry with it. An entry that could not
    // be removed is told (and goes when the trash is next read).
    trashEntriesLeft_.clear();
    for (const CopyMoveActionRef& action : actions_) {
        int failure = 0;
        desktop::TrashItemMoved(action->GetSource(), FolderItem(), &failure);
        if (failure) {
            ErrMng::LogError(kExecute, QStringLiteral("the Trash entry of ") + action->GetSource().NativePath() +
                                           QStringLiteral(" could not be removed: ") +
                                           QString::fromLocal8Bit(std::strerror(failure)));
            trashEntriesLeft_.append(action->GetDestItem());
        }
    }
}

// DeleteEmptyFolder tests each folder again, so one that still holds a skipped item stays, and its
// refusal does not change the run's answer.
void CopyMoveExecutor::RemoveEmptiedSources() {
    // Deepest first: a folder emptied of its emptied sub-folders goes too.
    for (auto it = mergedSources_.rbegin(); it != mergedSources_.rend(); ++it) DeleteEmptyFolder(*it);
}

} // namespace kavio
