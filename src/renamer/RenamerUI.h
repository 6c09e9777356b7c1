// The renamer as the rest of the program reaches it: the folder-window
// command that opens it on the selection, and the registration of its
// windows and command. Main thread only.
#pragma once

#include "folderview/commands/ViewerInterface.h"
#include "model/KFList.h"

namespace kavio::RenamerUI {

// Opens a rename job on the existing selected items, in selection order,
// and shows its file-list window (modally). With nothing selected the job
// is empty. An error is reported as a serious error ("ViewerOFI_OpenRenamer").
void ViewerOFI_OpenRenamer(const ViewerInterfaceRef& viewer);
// The same on a list of items: the existing ones, in order.
void OpenRenamerOn(const KFListRef& selection);

// Registers the job's window makers and fills the folder-window command
// table's OpenRenamer.
void Register();

} // namespace kavio::RenamerUI
