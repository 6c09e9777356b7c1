// PicturePluginMenu: a menu item standing for one graphics plug-in, the
// plug-in folder's "pluginsetting.ppref" bound with SetPluginFile. While no
// plug-in is bound (a set's template, or a member not bound yet) every
// enabling pass disables and hides the item, and GetPluginObj answers none.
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

    // Disabled, then the subclass's share, then enabled and shown exactly
    // while a plug-in file is bound.
    void Event_EnableMenu();
    void EnableMenu() override { Event_EnableMenu(); }

protected:
    // A subclass's own share of the enabling, run between the two steps.
    virtual void EnableMenuHook() {}
};

} // namespace kavio
