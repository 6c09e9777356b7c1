// The copy-and-move service through which a folder takes the items dropped on
// it. The file operations register their executor at start-up; the model only
// knows this interface.
//
// CopyMove plans one copy (copy true) or move per source into `destination`
// under the source's name or, when `rename` is true and that name is taken
// there, under a free name; lets the user resolve the remaining collisions;
// carries the actions out; and returns 0 for success or an error code (1000
// for an unexpected failure). With showError a non-zero code is shown to the
// user.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QList>
#include <functional>
#include <memory>

class QMimeData;

namespace kavio {

class CopyMoveService {
public:
    virtual ~CopyMoveService() = default;
    virtual int CopyMove(const QList<FolderItem>& sources, const FolderItem& destination, bool copy, bool rename,
                         bool showError) = 0;
};

namespace CopyMoveServices {

// The result code of a drop that could not be carried out at all.
constexpr int kUnexpectedFailure = 1000;

// The registered service (null until one is registered). Any thread.
std::shared_ptr<CopyMoveService> Service();
void SetService(std::shared_ptr<CopyMoveService> service);

// Whether the modifier that turns a drop into a copy (Ctrl, as on Linux
// desktops) is down at this moment. Tests replace the probe; an empty
// function restores the keyboard's state.
bool IsCopyModifierDown();
void SetCopyModifierProbe(std::function<bool()> probe);

// Drops the items into a folder as a window last saw it, asking its disk
// nothing: a copy with the modifier down (onto the items' own folder, under
// free names), else a move. Whether the folder is still there is the copy's
// or move's own check, made on its worker. The service's code, shown to the
// user when not 0 (kUnexpectedFailure without a service).
int DropIntoSeenFolder(const QList<FolderItem>& items, const FolderItem& destination);

// The local files a drag carries, in drag order (entries that are no local
// file are skipped; names keep their bytes). Empty for none.
QList<FolderItem> DraggedItems(const QMimeData* data);

} // namespace CopyMoveServices

} // namespace kavio
