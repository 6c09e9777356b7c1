/*
 * Plans a copy or move as steps that can be run one by one. Construction settles the final
 * destination, refuses impossible requests by exception and presets the method for collisions with
 * invisible items. A folder step can then be expanded into a list, which turns the step itself
 * into a make-folder step and plans each child through the same constructor, so children pass the
 * same checks. One flag, IsCopyMoveFolderContent, tells the two kinds of folder step apart and
 * also decides whether an existing destination counts as a collision.
 */
#include "fileops/copymove/CopyMoveAction.h"

#include "fileops/FileMngError.h"

#include <QtCore/QThread>

namespace kavio {

namespace {

// The item's path with every link above it resolved, the item itself not
// followed (a link is planned as the link). The plain path when its folder
// cannot be reached.
QByteArray CanonicalPath(const FolderItem& item) {
    const FolderItem parent = item.Parent();
    if (parent.IsNull()) return item.PathBytes();
    const FolderItem canonicalParent = parent.Canonical();
    if (canonicalParent.IsNull()) return item.PathBytes();
    return canonicalParent.ChildBytes(item.NameBytes()).PathBytes();
}

bool IsSameOrInside(const QByteArray& path, const QByteArray& folder, bool* same) {
    *same = path == folder;
    // A shared prefix is not enough: with folder /a/F, /a/F/x is inside but /a/Fx is not, as its
    // byte after the prefix is no slash. That byte exists, since an equal path was answered first.
    return *same || (path.startsWith(folder) && (folder.endsWith('/') || path.at(folder.size()) == '/'));
}

} // namespace

CopyMoveAction::CopyMoveAction(const FolderItem& source, const FolderItem& destination, bool isCopy) {
    Plan(source, destination, isCopy);
}

CopyMoveAction::CopyMoveAction(const FolderItem& source, const QString& destinationPath, bool isCopy) {
    Plan(source, FolderItem(destinationPath), isCopy);
}

void CopyMoveAction::Plan(const FolderItem& source, FolderItem destination, bool isCopy) {
    const bool sourceIsFolder = source.IsFolder();
    if (!destination.IsNull()) {
        const FileStat dest = destination.Stat();
        if (sourceIsFolder && dest.exists && !dest.isFolder)
            throw FileActionException(FileMngError::FolderOntoFile, source, destination);
        // A file dropped on a folder goes inside it (a link to a folder is no folder).
        if (!sourceIsFolder && dest.exists && dest.isFolder) destination = destination.ChildBytes(source.NameBytes());
        // Runs after the redirection above, so /a/x.jpg dropped on /a has become /a/x.jpg and is
        // refused as the same item.
        bool same = false;
        if (!destination.IsNull() && !source.IsNull() &&
            IsSameOrInside(CanonicalPath(destination), CanonicalPath(source), &same)) {
            throw FileActionException(same ? FileMngError::SameItem : FileMngError::InsideSource, source,
                                      destination);
        }
    }
    source_ = source;
    dest_ = destination;
    isCopy_ = isCopy;
    // HasCollision reads source_ and dest_, so both must be set by now.
    if (HasCollision()) {
        if (!source_.IsVisible())
            CollisionSolvingMethod = QStringLiteral("skip");
        else if (!dest_.IsVisible())
            CollisionSolvingMethod = QStringLiteral("replace");
    }
}

bool CopyMoveAction::IsDirectory() const { return source_.IsFolder(); }

bool CopyMoveAction::IsMkDirOnly() const { return IsDirectory() && !IsCopyMoveFolderContent; }

bool CopyMoveAction::HasCollision() const {
    if (dest_.IsNull() || !dest_.Exists()) return false;
    return !IsDirectory() || IsCopyMoveFolderContent;
}

QList<CopyMoveActionRef> CopyMoveAction::ResolveFolderActionToFilesAction(bool collidingOnly) {
    // The list starts with this very action: the caller puts the list in its place.
    QList<CopyMoveActionRef> result;
    // Requires that a shared_ptr already owns this action; otherwise this throws.
    const CopyMoveActionRef self = shared_from_this();
    if (!IsDirectory() || (collidingOnly && !HasCollision())) {
        result.append(self);
        return result;
    }
    const FolderItem destFolder = dest_;
    // From here HasCollision is false for this action, so the existing folder needs no answer.
    IsCopyMoveFolderContent = false;
    result.append(self);
    for (const FolderItem& child : source_.Children()) {
        auto action = std::make_shared<CopyMoveAction>(child, destFolder.ChildBytes(child.NameBytes()), isCopy_);
        // With collidingOnly, a sub-folder new to the destination stays one action that carries
        // its whole content.
        if (action->IsDirectory() && (action->HasCollision() || !collidingOnly))
            result.append(action->ResolveFolderActionToFilesAction(collidingOnly));
        else
            result.append(action);
        QThread::yieldCurrentThread();
    }
    return result;
}

QString CopyMoveAction::ToString() const {
    QString verb = isCopy_ ? QStringLiteral("Copy") : QStringLiteral("Move");
    if (IsMkDirOnly()) verb = QStringLiteral("MkDir");
    const QString collision = HasCollision() ? QStringLiteral("collision:") + CollisionSolvingMethod : QString();
    return verb + QStringLiteral(" : ") + source_.NativePath() + QStringLiteral(" -> ") + dest_.NativePath() +
           QStringLiteral(" : ") + collision;
}

} // namespace kavio
