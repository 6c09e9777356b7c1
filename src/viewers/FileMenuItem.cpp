#include "viewers/FileMenuItem.h"

#include "model/KavioFolderMng.h"
#include "platform/files/AliasMng.h"
#include "platform/files/BasicFileInfo.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/KavioViewersMng.h"

namespace kavio {

namespace FVM = FolderViewerMng;

FileMenuItem::FileMenuItem(QObject* parent) : MenuItem(parent) {
    Event_EnableMenu();
}

FileMenuItem::FileMenuItem(const FolderItem& item, QObject* parent) : FileMenuItem(parent) {
    if (!IsPresent(item)) {
        setVisible(false);
        return;
    }
    SetCaption(item.DisplayName());
    setVisible(true);
    tag_ = item;
    Event_EnableMenu();
}

FileMenuItem::FileMenuItem(const FolderItem& item, KnownPresent, QObject* parent) : FileMenuItem(parent) {
    SetCaption(item.DisplayName());
    setVisible(true);
    tag_ = item;
    Event_EnableMenu();
}

bool FileMenuItem::IsPresent(const FolderItem& item) {
    if (item.IsNull()) return false;
    return !BasicFileInfo::CheckBasicalFileErr(item) || item == FVM::ViewerMng_Computerfolder();
}

bool FileMenuItem::Event_Action() {
    FolderItem item = tag_;
    if (!IsPresent(item) && !AR.isEmpty()) item = AliasMng::ResolveAlias(AR, false);
    bool shown = false;
    if (IsPresent(item) && FVM::ViewerMng_IsFolderCanOpenViewer(item)) {
        if (const ViewerRef front = FVM::GetFrontViewer()) {
            const int64_t before = FVM::ViewerMng_CountViewer();
            shown = front->Open(KavioFolderMng::NewKavioFolderForMainView(item));
            // False after the viewer opened the folder in a new window of
            // its own: that window is this choice's window.
            if (!shown && FVM::ViewerMng_CountViewer() > before) shown = true;
        }
    }
    if (!shown) KavioViewersMng::OpenFolderItem(item);
    return true;
}

void FileMenuItem::Event_EnableMenu() { setEnabled(!tag_.IsNull()); }

} // namespace kavio
