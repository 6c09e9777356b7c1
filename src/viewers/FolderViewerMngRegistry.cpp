// FolderViewerMng: the registry, its lock and its lookups.
#include "viewers/FolderViewerMng.h"

#include "core/threads/MainThreadCallbackExecutor.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "model/kinds/KavioComputerFolder.h"
#include "viewers/FolderViewerMngLock.h"
#include "viewers/FolderViewerMngState.h"
#include "widgets/windows/WindowList.h"

#include <QtWidgets/QWidget>
#include <mutex>

namespace kavio::FolderViewerMng {

namespace {

// A standard re-entrant mutex rather than Qt's: ThreadSanitizer sees it.
std::recursive_mutex& ListLock() {
    // Built on first use, which C++ makes thread-safe. It has to be re-entrant because calls nest
    // on one thread: SaveFolderViewerMng holds it while ViewerMng_CountViewer and
    // ViewerMng_GetViewerAtIndex take it again.
    static std::recursive_mutex lock;
    return lock;
}

// The registered viewers, oldest first; guarded by ListLock.
std::vector<ViewerRef>& ViewerList() {
    // The caller gets the list itself, not a copy, so it must hold a RegistryLock for as long as
    // it uses the reference.
    static std::vector<ViewerRef> list;
    return list;
}

// The path a viewer's folder is found by: the Computer folder by the item
// that stands for the computer, whatever folder it lists from. As last seen
// on the main thread, which asks no disk.
QByteArray LookupPath(const KavioFolderRef& folder) {
    if (dynamic_cast<const KavioComputerFolder*>(folder.get())) return ViewerMng_Computerfolder().PathBytes();
    if (MainThreadCallbackExecutor::IsMainThread()) return folder->LastKnownTrueItem().PathBytes();
    return folder->GetFolderItem().PathBytes();
}

// Used while an error is being logged, so a status that cannot give its name must not throw a
// second time; the text of that error then stands in for the name.
QString DisplayNameOf(const ItemStatusRef& status) {
    try {
        return status->GetDisplayName();
    } catch (const std::exception& e) {
        return ErrMng::MessageOf(e);
    }
}

} // namespace

// A thread that already holds the lock gets it again without waiting for another. The first
// message is logged before the blocking call, so a thread that hangs here has left its trace.
RegistryLock::RegistryLock() {
    if (ListLock().try_lock()) return;
    LogMng::AddToLog(QStringLiteral("FolderViewerMng"), QStringLiteral("Wait for lock"));
    ListLock().lock();
    LogMng::AddToLog(QStringLiteral("ForlderViewerMng"), QStringLiteral("get lock"));
}

// Either way through the constructor takes the mutex once, and this gives back that one hold;
// other threads get in when the outermost RegistryLock of this thread ends.
RegistryLock::~RegistryLock() { ListLock().unlock(); }

// The copy is made before the lock is let go. Its references keep the viewers alive while the
// caller walks them, even if some are unregistered meanwhile.
std::vector<ViewerRef> detail::RegisteredViewers() {
    RegistryLock lock;
    return ViewerList();
}

void detail::ClearRegistry() {
    RegistryLock lock;
    ViewerList().clear();
}

int64_t ViewerMng_CountViewer() {
    RegistryLock lock;
    return int64_t(ViewerList().size());
}

// The count may be out of date once ViewerMng_CountViewer has returned, so a bad index yields
// nullptr rather than an error. With 3 viewers counted and one removed since, index 2 fails the
// check against size 2. Callers that loop by index must test for null.
ViewerRef ViewerMng_GetViewerAtIndex(int64_t index) {
    RegistryLock lock;
    const std::vector<ViewerRef>& list = ViewerList();
    if (index < 0 || index >= int64_t(list.size())) return nullptr;
    return list[size_t(index)];
}

// Paths are compared as bytes, and the oldest matching viewer wins. An error from one viewer ends
// the whole search: it is logged and the answer is nullptr, as for no match.
ViewerRef ViewerMng_GetViewerFromFolder(const FolderItem& item) {
    RegistryLock lock;
    try {
        if (item.IsNull()) return nullptr;
        for (const ViewerRef& viewer : ViewerList()) {
            const KavioFolderRef folder = viewer->Folder();
            if (folder && folder->ExistsAsSeenHere() && LookupPath(folder) == item.PathBytes()) return viewer;
        }
    } catch (const std::exception& e) {
        LogMng::AddToLog(QStringLiteral("ViewerMng"), QStringLiteral("GetViewerFromFolder: ") + ErrMng::MessageOf(e));
    }
    return nullptr;
}

ViewerRef ViewerMng_GetViewerFromWindow(const QWidget* window) {
    RegistryLock lock;
    if (!window) return nullptr;
    try {
        for (const ViewerRef& viewer : ViewerList())
            if (viewer->ViewerWindow() == window) return viewer;
    } catch (const std::exception& e) {
        LogMng::AddToLog(QStringLiteral("ViewerMng"), QStringLiteral("GetViewerFromWindow: ") + ErrMng::MessageOf(e));
    }
    return nullptr;
}

// Only the current status of each tab is compared. The scan goes on after a match, so if several
// viewers show the status, the one registered last is returned. An error is logged and leaves
// standing what was found before it.
ViewerRef GetViewerFromStatus(const ItemStatusRef& status) {
    if (!status) return nullptr;
    RegistryLock lock;
    ViewerRef found;
    try {
        for (const ViewerRef& viewer : ViewerList())
            for (const ItemStatusStackRef& tab : viewer->Status()->StatusTable()->GetStackArr())
                if (tab && tab->CrStatus() == status) found = viewer;
    } catch (const std::exception&) {
        ErrMng::LogError(QStringLiteral("ViewerMng"), QStringLiteral("Fail to get viewer for Status=") + DisplayNameOf(status));
    }
    return found;
}

// The lock is free again once GetViewerFromStatus returns; the reference keeps the viewer alive
// from there. The tabs are searched a second time because ChangeStack needs the index. No viewer,
// no matching tab and an exception all end in the logged error and false; a null status returns
// false without a log entry.
bool ActivateViewerForStatus(const ItemStatusRef& status) {
    if (!status) return false;
    try {
        if (const ViewerRef viewer = GetViewerFromStatus(status)) {
            const ItemStatusTableRef table = viewer->Status()->StatusTable();
            for (int64_t i = 0; i < table->StackCount(); ++i) {
                const ItemStatusStackRef tab = table->GetAt(i);
                if (!tab || tab->CrStatus() != status) continue;
                table->ChangeStack(i);
                viewer->Show();
                viewer->Redraw();
                return true;
            }
        }
    } catch (const std::exception& e) {
        LogMng::AddToLog(QStringLiteral("ViewerMng"), ErrMng::MessageOf(e));
    }
    ErrMng::LogError(QStringLiteral("ViewerMng"),
                     QStringLiteral("fail for ActivateViewerForStatus: st=") + DisplayNameOf(status));
    return false;
}

// The window order drives the outer loop, so the first hit is the frontmost viewer, whatever its
// place in the registry. Windows that belong to no registered viewer are passed over.
ViewerRef GetFrontViewer() {
    RegistryLock lock;
    try {
        for (const QWidget* window : WindowList::FrontToBack())
            for (const ViewerRef& viewer : ViewerList())
                if (viewer->ViewerWindow() == window) return viewer;
    } catch (const std::exception& e) {
        LogMng::AddToLog(QStringLiteral("ViewerMng"), QStringLiteral("GetFrontViewer: ") + ErrMng::MessageOf(e));
    }
    return nullptr;
}

// Appending keeps the list oldest first. There is no test for a viewer already listed, and
// unregistering takes out one entry, so the calls must come in pairs.
void ViewerMng_ViewerRegisterSelf(const ViewerRef& viewer) {
    if (!viewer) return;
    RegistryLock lock;
    ViewerList().push_back(viewer);
}

void ViewerMng_UnRegisterViewerSelf(const ViewerInterfaceIF* viewer) {
    if (!viewer) return;
    ViewerRef removed; // released after the lock, never inside it
    RegistryLock lock;
    std::vector<ViewerRef>& list = ViewerList();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() != viewer) continue;
        // Moved out first, so that erase drops only an empty reference and no viewer is destroyed
        // while the vector is being shifted.
        removed = std::move(*it);
        list.erase(it);
        break;
    }
}

void RefreshAllFolderViewer() {
    LogMng::AddToLog(QStringLiteral("FolderViewersMng"), QStringLiteral("全ての一覧ビューアを強制的に再描画します"));
    RegistryLock lock;
    // The copy also keeps each viewer alive until its turn, even if an earlier call unregistered
    // it. The lock stays held through all the calls, so registry lookups on other threads wait
    // until the last one is done.
    const std::vector<ViewerRef> viewers = ViewerList(); // a Reflesh may change the registry
    for (const ViewerRef& viewer : viewers) viewer->Reflesh();
}

} // namespace kavio::FolderViewerMng
