/*
 * Keeps the process-wide copy-and-move service and an optional modifier probe behind one mutex,
 * and turns a drop into a call on that service. Both are copied out under the lock and used after
 * its release, so replacing one does not pull it away from a call in progress.
 */
#include "model/CopyMoveService.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QGuiApplication>
#include <mutex>

namespace kavio::CopyMoveServices {

namespace {

std::mutex gMutex;
std::shared_ptr<CopyMoveService> gService;
std::function<bool()> gProbe;

} // namespace

std::shared_ptr<CopyMoveService> Service() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gService;
}

void SetService(std::shared_ptr<CopyMoveService> service) {
    std::lock_guard<std::mutex> lock(gMutex);
    gService = std::move(service);
}

bool IsCopyModifierDown() {
    std::function<bool()> probe;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        // Called only once the lock is gone, so a probe may itself use the functions here without
        // a deadlock.
        probe = gProbe;
    }
    if (probe) return probe();
    // The state now, not the one when the drag began.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

int DropIntoSeenFolder(const QList<FolderItem>& items, const FolderItem& destination) {
    if (items.isEmpty() || destination.IsNull()) return kUnexpectedFailure;
    const bool copy = IsCopyModifierDown();
    // Copying /a/x into /a needs a free name, as its own is taken there. The first item's parent
    // decides for the whole drop; a move does not ask for renaming.
    const bool rename = copy && items.first().Parent().PathBytes() == destination.PathBytes();
    const std::shared_ptr<CopyMoveService> service = Service();
    return service ? service->CopyMove(items, destination, copy, rename, true) : kUnexpectedFailure;
}

void SetCopyModifierProbe(std::function<bool()> probe) {
    std::lock_guard<std::mutex> lock(gMutex);
    gProbe = std::move(probe);
}

QList<FolderItem> DraggedItems(const QMimeData* data) {
    QList<FolderItem> items;
    if (!data || !data->hasUrls()) return items;
    for (const QUrl& url : data->urls()) {
        const FolderItem item = FolderItem::FromURL(url);
        if (!item.IsNull()) items.append(item);
    }
    return items;
}

} // namespace kavio::CopyMoveServices
