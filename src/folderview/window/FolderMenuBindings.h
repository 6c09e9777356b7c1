// FolderMenuBindings: which menu items a folder window serves with the base
// window's handlers: the 75 bindings after the folder window's own three
// (EditSelectAll, EditSelectNone, EditCopy), in registration order, each an
// item name and the ViewerBaseWindow handler that serves it (a plain one, or
// one taking the chosen item's index within its group). The side-bar command
// is bound as "ViewSideBar" and serves the item ViewSidebar (names match
// ignoring case). The Core Image commands "MPicCIEdgeWork" and
// "MPicCITriangleTitle" have handlers but no items, and no binding.
//
// Constant data; any thread. Calling a handler is main-thread work.
#pragma once

#include "folderview/window/ViewerBaseWindow.h"

#include <cstdint>
#include <vector>

namespace kavio::FolderMenuBindings {

struct Binding {
    const char* name;
    bool (ViewerBaseWindow::*plain)() = nullptr;
    bool (ViewerBaseWindow::*indexed)(int64_t) = nullptr;
};

const std::vector<Binding>& BaseBindings();

// Registers the base bindings in the window's handler table, calling the
// handlers on `window` (virtually: a subclass's override serves).
void AddBaseBindings(ViewerBaseWindow& window);

} // namespace kavio::FolderMenuBindings
