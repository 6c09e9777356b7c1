// ToolBarSetup: connects the toolbar item store to the folder-viewer
// registry: the registry's toolbar store (FolderViewerMng::ToolBarDB) is a
// ToolBarDB from then on. Called once at start-up, on the main thread.
#pragma once

namespace kavio::ToolBarSetup {

void RegisterToolBarDBMaker();

} // namespace kavio::ToolBarSetup
