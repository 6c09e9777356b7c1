// The folder window's tab bar: the binding of its events to the window.
#include "folderview/tabs/FolderViewerTabBar.h"
#include "folderview/window/WinTabFolderView.h"

namespace kavio {

// The tab bar's handlers come with the tab commands; until then its events
// reach the bar alone.
void WinTabFolderView::BindMTabbar(FolderViewerTabBar*) {}

} // namespace kavio
