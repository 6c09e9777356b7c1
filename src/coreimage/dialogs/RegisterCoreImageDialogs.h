// RegisterCoreImageDialogs: puts each Core Image setting window into the
// setting-dialog base's registry under its class name (the names of
// ZbCoreImageSettingDialog::DialogTable), and gives the folder window's
// command table its maker of Core Image edits (TPicEditCoreImageFilter
// previewing in the given picture view, or in the dialog's own window when
// there is none). Called once at start-up; calling it again changes nothing.
//
// Main thread. Raises nothing.
#pragma once

namespace kavio {

void RegisterCoreImageDialogs();

} // namespace kavio
