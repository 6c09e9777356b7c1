/*
 * Links a menu entry to a status through a weak reference; when chosen, it promotes that reference
 * and picks the folder or picture registry by the status's dynamic type.
 */
#include "viewers/ViewerStatusWindowMenuItem.h"

#include "viewers/FolderViewerMng.h"
#include "viewers/PictureViewerAccess.h"
#include "viewers/status/ViewerStatus.h"

namespace kavio {

ViewerStatusWindowMenuItem::ViewerStatusWindowMenuItem(const ItemStatusRef& status, QObject* parent)
    : MenuItem(parent), StRef(status) {
    if (status) {
        SetCaption(status->GetDisplayName());
        setVisible(true);
    } else {
        setVisible(false);
    }
    // Comes after setVisible because the enabled state is worked out from isVisible().
    Event_EnableMenu();
}

bool ViewerStatusWindowMenuItem::Event_Action() {
    // This strong reference keeps the status alive through the activation.
    const ItemStatusRef status = StRef.lock();
    if (!status) return true;
    if (std::dynamic_pointer_cast<ViewerStatus>(status))
        FolderViewerMng::ActivateViewerForStatus(status);
    else
        PictureViewerAccess::ActivateViewerForStatus(status);
    return false;
}

void ViewerStatusWindowMenuItem::Event_EnableMenu() { setEnabled(isVisible() && !StRef.expired()); }

} // namespace kavio
