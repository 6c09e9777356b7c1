// The folder window's menu binding: its own three handlers first, then the
// base window's, by item name.
#include "folderview/window/WinTabFolderView.h"

#include "folderview/window/FolderMenuBindings.h"
#include "runtime/RuntimeException.h"
#include "runtime/menus/MenuWindow.h"

namespace kavio {

void WinTabFolderView::AddMenuHandlers(QWidget* window) {
    auto* w = qobject_cast<WinTabFolderView*>(window);
    if (!w) throw IllegalCastException(QStringLiteral("AddMenuHandlers: not a folder window"));
    MenuHandlers& handlers = MenuWindow::For(w)->Handlers;
    // The handlers live as long as the window: its menu share is its child.
    handlers.Add(QStringLiteral("EditSelectAll"), [w] { return w->_EditSelectAll_Action(); });
    handlers.Add(QStringLiteral("EditSelectNone"), [w] { return w->_EditSelectNone_Action(); });
    handlers.Add(QStringLiteral("EditCopy"), [w] { return w->_EditCopy_Action(); });
    FolderMenuBindings::AddBaseBindings(*w);
}

} // namespace kavio
