// CopyMoveAction: one planned step of a copy or move request: copy or move one
// item (a file, a link, or a folder with everything in it) to the full path of
// the item to create, or, for a folder merged into an existing one, only make
// the destination folder (a make-folder-only action).
//
// Planning refuses what can never succeed by raising FileActionException:
// 10 a folder onto an existing non-folder, 7 an item onto itself, 8 a folder
// into its own inside, checked in that order. Sameness and insideness are
// judged on canonical paths, byte for byte: /a/F and /a/f are two folders,
// and a destination that a link leads onto or into the source is refused.
// A file aimed at an existing folder goes inside it under its own name.
//
// A colliding invisible source gets the method "skip", a visible source over
// an invisible item "replace"; other collisions wait for the user's answer.
//
// Threads: made and used on one thread at a time (the executor's). Nothing is
// stored on disk. Ownership: actions are held by std::shared_ptr (the plan,
// the executor's last action); the expansion hands this one out again.
#pragma once

#include "fileops/copymove/CopyMoveExceptions.h"
#include "runtime/FolderItem.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>

namespace kavio {

class CopyMoveAction;
using CopyMoveActionRef = std::shared_ptr<CopyMoveAction>;

class CopyMoveAction : public std::enable_shared_from_this<CopyMoveAction> {
public:
    // Exactly the path form with the destination item's path.
    CopyMoveAction(const FolderItem& source, const FolderItem& destination, bool isCopy);
    CopyMoveAction(const FolderItem& source, const QString& destinationPath, bool isCopy);
    virtual ~CopyMoveAction() = default;

    // One line for the developer log:
    // "Copy : /a/x.jpg -> /b/x.jpg : collision:replace" ("Move", "MkDir";
    // the collision part is empty when nothing collides).
    virtual QString ToString() const;
    // The item at the destination path exists and this action would create
    // it (never for a make-folder-only action).
    virtual bool HasCollision() const;
    // The actions that take this one's place, this one first. A folder that is
    // expanded becomes make-folder-only and is followed by one action per item
    // inside it, in listing order; a sub-folder is expanded in turn when it
    // collides too (or always, without collidingOnly). Refusals of the new
    // actions pass to the caller.
    virtual QList<CopyMoveActionRef> ResolveFolderActionToFilesAction(bool collidingOnly);
    virtual bool IsDirectory() const;
    virtual FolderItem GetSource() const { return source_; }
    // The destination as POSIX path text.
    virtual QString GetDestPath() const { return dest_.NativePath(); }
    virtual bool GetIsCopy() const { return isCopy_; }
    virtual bool IsMkDirOnly() const;

    // The destination as an item, with the exact bytes of its path.
    FolderItem GetDestItem() const { return dest_; }

    // "skip", "replace", "keepboth" or "merge"; empty while undecided.
    QString CollisionSolvingMethod;

protected:
    bool IsCopyMoveFolderContent = true;

private:
    void Plan(const FolderItem& source, FolderItem destination, bool isCopy);

    FolderItem source_;
    FolderItem dest_;
    bool isCopy_ = true;
};

} // namespace kavio
