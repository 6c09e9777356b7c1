// The single steps of a copy-and-move run: setting an item aside under an
// "_old" name, copying or moving one item, making a folder, deleting for good
// and removing an emptied folder.
#include "fileops/copymove/CopyMoveExecutor.h"

#include "core/errors/ErrMng.h"
#include "fileops/FileMngError.h"
#include "platform/files/FileAction.h"
#include "runtime/files/CopyEngine.h"
#include "runtime/files/FileErrors.h"

#include <QtCore/QThread>
#include <cerrno>

namespace kavio {

namespace {

// Errno of the engine to a file-manager code, keeping what the user must be
// told apart: a cancel, a full disk, a name taken meanwhile.
int EngineCode(int err) {
    if (err == EEXIST) return FileMngError::Exists;
    return FileMngError::FromErrno(err);
}

} // namespace

FolderItem CopyMoveExecutor::RenameOldItem(const FolderItem& item) {
    try {
        const FolderItem parent = item.Parent();
        if (item.IsNull() || parent.IsNull()) return FolderItem();
        const QByteArray name = item.NameBytes();
        const qsizetype dot = name.lastIndexOf('.');
        const QByteArray body = dot >= 0 ? name.left(dot) : name;
        const QByteArray extension = dot >= 0 ? name.mid(dot) : QByteArray();
        for (int n = 1; n <= 999; ++n) {
            const QByteArray candidate = body + "_old" + (n == 1 ? QByteArray() : QByteArray::number(n)) + extension;
            const FolderItem target = parent.ChildBytes(candidate);
            if (target.IsNull()) return FolderItem();
            if (target.Exists()) {
                QThread::yieldCurrentThread();
                continue;
            }
            const int err = item.Rename(candidate);
            if (err == EEXIST) continue;  // taken meanwhile: the next one
            if (err) return FolderItem();
            return target.Exists() ? target : FolderItem();
        }
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("CopyMoveExecutor.RenameOldItem"), e);
    }
    return FolderItem();
}

int CopyMoveExecutor::CopyMoveItem(const FolderItem& source, const FolderItem& destination, bool isCopy,
                                   CopyEngine& engine) {
    try {
        if (source.IsNull() || !source.Exists() || destination.IsNull()) return FileMngError::NotFound;
        if (destination.Exists()) return FileMngError::Exists;
        const int err = isCopy ? engine.Copy(source, destination) : engine.Move(source, destination);
        if (err == 0 && destination.Exists()) return FileMngError::Success;
        const int code = EngineCode(err);
        if (code == FileMngError::Cancelled || code == FileMngError::VolumeFull || code == FileMngError::Exists)
            return code;
        ErrMng::LogError(QStringLiteral("CopyMoveExecutor.CopyMoveItem"),
                         QStringLiteral("Source.LastErrorCode=") + QString::number(FileErrors::FromErrno(err)));
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("CopyMoveExecutor.CopyMoveItem"), e);
    }
    return FileMngError::Unexpected;
}

int CopyMoveExecutor::MkDir(const FolderItem& destination) {
    if (destination.IsNull()) return FileMngError::InvalidParam;
    const FileStat stat = destination.Stat();
    if (stat.exists && stat.isFolder) return FileMngError::Success;
    if (FileAction::IsItemLocked(destination)) return FileMngError::Locked;
    if (stat.exists) return FileMngError::Exists;
    const int err = destination.CreateAsFolder();
    if (err == EEXIST) return FileMngError::Exists;
    return err == 0 && destination.IsFolder() ? FileMngError::Success : FileMngError::Unexpected;
}

int CopyMoveExecutor::DeleteItem(const FolderItem& item) {
    const FileStat stat = item.IsNull() ? FileStat() : item.Stat();
    if (!stat.exists) return FileMngError::NotFound;
    if (!stat.isFolder) return LastErrorCode2FileMngErr(FileErrors::FromErrno(item.Delete()));
    // A link inside is deleted as itself: nothing outside the folder is touched.
    int last = FileMngError::Success;
    for (const FolderItem& child : item.Children()) {
        last = DeleteItem(child);
        QThread::yieldCurrentThread();
    }
    if (item.Count() == 0) item.Delete();
    if (item.Exists() && last == FileMngError::Success) return FileMngError::Unexpected;
    return item.Exists() ? last : FileMngError::Success;
}

int CopyMoveExecutor::DeleteEmptyFolder(const FolderItem& folder) {
    if (!IsFolderEmpty(folder)) return FileMngError::InvalidParam;
    return LastErrorCode2FileMngErr(FileErrors::FromErrno(folder.Delete()));
}

bool CopyMoveExecutor::IsFolderEmpty(const FolderItem& folder) {
    // Dot files are data: a folder is empty only when it holds nothing at all.
    return !folder.IsNull() && folder.IsFolder() && folder.Count() == 0;
}

int CopyMoveExecutor::LastErrorCode2FileMngErr(int runtimeCode) {
    return FileMngError::FromRuntimeCode(runtimeCode);
}

} // namespace kavio
