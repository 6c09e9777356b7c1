// PicturePluginMenu: a menu item standing for one graphics plug-in. Bound
// with SetPluginFile to a plug-in folder (its "pluginsetting.ppref", which
// need not exist yet, and the folder's display name as caption) or to a
// settings document itself (the name of the folder that holds it as
// caption); a file whose name does not end in ".ppref" changes the caption
// only. In every enabling pass the item disables itself, runs
// EnableMenuHook (a subclass's share), stays enabled only when it was
// enabled by then and a plug-in is bound, and is visible exactly while one
// is bound: a set's template, or a member not bound yet, never shows. The
// windows' own enabling steps, which run afterwards, enable bound items
// where a plug-in can run. GetPluginObj makes a new GraphicsPlugin from the
// bound document at every call (so edits to a plug-in take effect at the
// next choice), none while nothing usable is bound.
//
// Main thread only (it is a menu item). Nothing here raises.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/menus/MenuItem.h"

#include <memory>

namespace kavio {

class GraphicsPlugin;

class PicturePluginMenu : public MenuItem {
    Q_OBJECT
public:
    explicit PicturePluginMenu(QObject* parent = nullptr);

    // The bound plug-in's settings document; nil while none is bound.
    FolderItem PluginFile;

    // Binds the item as above. A nil or missing item is ignored.
    void SetPluginFile(const FolderItem& item);
    // A new plug-in object for the bound document (valid or not); nullptr
    // while none is bound, or the document is gone or not a ".ppref".
    std::shared_ptr<GraphicsPlugin> GetPluginObj() const;

    // The item's share of an enabling pass, as above.
    void Event_EnableMenu();
    void EnableMenu() override { Event_EnableMenu(); }

protected:
    // A subclass's own share of the enabling, run between the two steps.
    virtual void EnableMenuHook() {}
};

} // namespace kavio
