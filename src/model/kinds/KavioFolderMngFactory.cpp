// The folder factory: which folder kind an item becomes.
#include "model/KavioFolderMng.h"

#include "model/kinds/KavioComputerFolder.h"
#include "model/kinds/KavioDesktopFolder.h"
#include "model/KavioFolder.h"
#include "model/kinds/KavioPickUpFolder.h"
#include "model/kinds/KavioTrashFolder.h"
#include "model/kinds/KavioTrashPlaces.h"
#include "core/threads/MainThreadCallbackExecutor.h"

namespace kavio::KavioFolderMng {

std::shared_ptr<KavioFolder> NewKavioFolder(const FolderItem& item, KavioFolderLoaderRef loader) {
    if (item.IsNull()) return KavioFolder::New(FolderItem(), std::move(loader), false);
    // Only the trash folders of the desktop layout, not any folder named ".Trash".
    if (KavioTrashPlaces::IsTrashFolder(item)) return KavioTrashFolder::New();
    if (item.PathBytes() == KavioComputerFolder::AnchorItem().PathBytes()) return KavioComputerFolder::New();
    // Which of the two candidates is the Desktop is asked of the disk only
    // for one of them, and never on the main thread.
    if (KavioDesktopFolder::MayBeDesktop(item) &&
        item.PathBytes() == (MainThreadCallbackExecutor::IsMainThread() ? KavioDesktopFolder::KnownDesktopFolderItem()
                                                                        : KavioDesktopFolder::DesktopFolderItem())
                                .PathBytes())
        return KavioDesktopFolder::New(loader.get());
    if (item.Name().endsWith(QStringLiteral(".pickup"), Qt::CaseInsensitive)) return KavioPickUpFolder::New(item);
    return KavioFolder::New(item, std::move(loader), false);
}

std::shared_ptr<KavioFolder> NewKavioFolderForMainView(const FolderItem& item) {
    return NewKavioFolder(item, NewLoaderForMainView());
}

std::shared_ptr<KavioFolder> NewKavioFolderForWindow(const FolderItem& item) {
    if (!MainThreadCallbackExecutor::IsMainThread() || item.IsNull()) return NewKavioFolderForMainView(item);
    // Every kind: the Trash and the Computer find their places, a pick-up
    // list reads its file, on the open's worker.
    const KavioFolder::OpenedLater later;
    return NewKavioFolderForMainView(item);
}

} // namespace kavio::KavioFolderMng
