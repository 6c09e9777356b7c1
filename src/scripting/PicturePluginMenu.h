// PicturePluginMenu: a menu item standing for one graphics plug-in, the
// plug-in folder's "pluginsetting.ppref" bound with SetPluginFile. In every
// enabling pass the item disables itself, runs EnableMenuHook (a subclass's
// share), stays enabled only when it was enabled by then and a plug-in is
// bound, and is visible exactly while one is bound: a set's template, or a
// member not bound yet, never shows. The windows' own enabling steps, which
// run afterwards, enable bound items where a plug-in can run. GetPluginObj
// answers none while nothing is bound.
//
// Main thread only (it is a menu item). Nothing here raises.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/menus/MenuItem.h"

#include <memory>

namespace kavio {

// A graphics plug-in as its menu item hands it to the command that runs it:
// the plug-in's settings file and its folder.
struct PicturePlugin {
    FolderItem folder;
    FolderItem settingFile;
};

class PicturePluginMenu : public MenuItem {
    Q_OBJECT
public:
    explicit PicturePluginMenu(QObject* parent = nullptr);

    // The bound plug-in's settings file; nil while none is bound.
    FolderItem PluginFile;

    // Binds the item to a plug-in folder: its "pluginsetting.ppref" becomes
    // the plug-in file and the folder's display name the caption. A nil or
    // missing folder is ignored.
    void SetPluginFile(const FolderItem& folder);
    // A new plug-in object for the bound plug-in; nullptr while none is bound.
    std::shared_ptr<PicturePlugin> GetPluginObj() const;

    // The item's share of an enabling pass, as above.
    void Event_EnableMenu();
    void EnableMenu() override { Event_EnableMenu(); }

protected:
    // A subclass's own share of the enabling, run between the two steps.
    virtual void EnableMenuHook() {}
};

} // namespace kavio
