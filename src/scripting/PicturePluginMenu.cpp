/*
 * Ties a menu item to a plug-in's settings file, which then decides whether the item shows, may
 * stay enabled and has a plug-in to hand out.
 */
#include "scripting/PicturePluginMenu.h"

namespace kavio {

PicturePluginMenu::PicturePluginMenu(QObject* parent) : MenuItem(parent) {}

void PicturePluginMenu::SetPluginFile(const FolderItem& folder) {
    // A folder ignored here leaves an earlier binding and its caption in place.
    if (folder.IsNull() || !folder.Exists()) return;
    PluginFile = folder.Child(QStringLiteral("pluginsetting.ppref"));
    SetCaption(folder.DisplayName());
}

std::shared_ptr<PicturePlugin> PicturePluginMenu::GetPluginObj() const {
    if (PluginFile.IsNull()) return nullptr;
    return std::make_shared<PicturePlugin>(PicturePlugin{PluginFile.Parent(), PluginFile});
}

void PicturePluginMenu::Event_EnableMenu() {
    const bool bound = !PluginFile.IsNull();
    // First: a hidden QAction answers disabled whatever it was told.
    setVisible(bound);
    setEnabled(false);
    EnableMenuHook();
    setEnabled(isEnabled() && bound);
}

} // namespace kavio
