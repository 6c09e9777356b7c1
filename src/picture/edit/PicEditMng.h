// PicEditMng: the editing engine's start-up, menu and shut-down steps.
//
// The Picture menu's two lists are built from the library folder:
//  - Apply Filter: one filter item per entry of "Filter" whose name ends in
//    ".txt" (letter case ignored), bound to the file (an entry that holds no
//    filter gives a hidden item);
//  - Plug-ins: one plug-in item per folder of "GraphicsPlugin" holding a
//    "pluginsetting.ppref", bound to that folder.
// Entries are taken in the order the folder lists them; links are taken as
// the entries they are. A missing library, "Filter" or "GraphicsPlugin"
// folder skips that list only, without a message.
//
// The items are members of the menu bar's item sets, whose classes belong to
// the application: it registers their makers (SetListItemMakers) before
// start-up. Until then no list is built and the attempt is logged.
//
// Main thread only. InitPicEditMng and UpdateMenu pass on what the makers or
// the file system raise (start-up logs it and goes on). SavePicEditMng
// raises nothing: a failure to write the edit settings is logged, so the
// rest of the shut-down saves still run.
#pragma once

#include "runtime/FolderItem.h"

#include <functional>

namespace kavio {

class PictureFilterMenu;

namespace PicEditMng {

struct ListItemMakers {
    // A new member of the Apply Filter set, installed in the menu bar (which
    // owns it); the caller binds it to its file.
    std::function<PictureFilterMenu*()> NewFilterItem;
    // A new member of the Plug-ins set, installed in the menu bar and bound
    // to the plug-in folder.
    std::function<void(const FolderItem& pluginFolder)> NewPluginItem;
};
// Registers the makers; empty functions remove them.
void SetListItemMakers(ListItemMakers makers);

// Builds both lists. Start-up only.
void InitPicEditMng();
// Removes the members (indexes 1 to 255) of the Apply Filter ("MPicFilter")
// and Plug-ins ("MPicPlugin") submenus and builds both lists again from the
// folders' current contents; the templates and other items stay.
void UpdateMenu();
// Saves the edit settings (PicEditPrefCenter::SavePicEditPrefCenter).
void SavePicEditMng();

} // namespace PicEditMng
} // namespace kavio
