// PicEditListItems: gives the editing engine (PicEditMng) the makers of the
// Picture menu's list items: MPicFilterItem for a saved filter file,
// MPicPluginItem bound to a graphics plug-in folder. Start-up registers them
// before PicEditMng::InitPicEditMng. Main thread only.
#pragma once

namespace kavio {

void RegisterPicEditListItems();

} // namespace kavio
