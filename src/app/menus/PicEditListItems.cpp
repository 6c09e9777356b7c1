/*
 * Passes PicEditMng two callbacks that each allocate a new item per call: the filter maker returns
 * it, the plug-in maker binds it to the given folder.
 */
#include "app/menus/PicEditListItems.h"

#include "app/menus/MPicFilterItem.h"
#include "app/menus/MPicPluginItem.h"
#include "picture/edit/PicEditMng.h"

namespace kavio {

void RegisterPicEditListItems() {
    PicEditMng::SetListItemMakers({
        [] { return static_cast<PictureFilterMenu*>(new MPicFilterItem()); },
        [](const FolderItem& folder) { (new MPicPluginItem())->SetPluginFile(folder); },
    });
}

} // namespace kavio
