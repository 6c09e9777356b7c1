// ViewerCommandHooks: the two folder-window commands that the viewer side and
// the folder panels call (opening the selection, the in-place name editor).
// The folder-window commands register them at start-up; until then a call is
// logged and answers false (not done). Tests register fakes. Main thread
// only; errors of a command pass to the caller.
#pragma once

#include "model/KavioFile.h"
#include "viewers/ViewerInterfaceIF.h"

#include <QtCore/QString>
#include <functional>

namespace kavio::ViewerCommandHooks {

// Opens the viewer's selection as a double click does: folders in the viewer
// (in a new tab when asked), pictures in the picture viewer, other files in
// their application.
using OpenHook = std::function<void(const ViewerRef& viewer, bool inNewTab)>;
// Opens the in-place name editor in the viewer's window for the item,
// starting with the text.
using EditNameHook = std::function<void(const ViewerRef& viewer, const KavioFileRef& file, const QString& text)>;

// An empty function removes the hook.
void SetOpenHook(OpenHook hook);
void SetEditNameHook(EditNameHook hook);

// Call through the hooks: true when a hook ran.
bool ViewerOFI_Open(const ViewerRef& viewer, bool inNewTab);
bool ViewerOFI_EditName(const ViewerRef& viewer, const KavioFileRef& file, const QString& text);

} // namespace kavio::ViewerCommandHooks
