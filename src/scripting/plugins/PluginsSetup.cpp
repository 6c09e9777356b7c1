/*
 * Registers the plug-in task's class and installs a factory that turns a menu item index into a
 * new task, looking up the item and building its plug-in afresh at each call.
 */
#include "scripting/plugins/PluginsSetup.h"

#include "folderview/commands/ofi/ViewerOFIOperations.h"
#include "runtime/menus/Menus.h"
#include "scripting/plugins/GraphicsPlugin.h"
#include "scripting/plugins/PicturePluginMenu.h"
#include "scripting/plugins/TPicEditExecuteImgPlugin.h"

namespace kavio::PluginsSetup {

void Install() {
    TPicEditExecuteImgPlugin::RegisterClass();
    ViewerOFIOperations::Current().NewPluginTask = [](int64_t index) -> ViewerOFIOperations::PicEditTaskRef {
        PicturePluginMenu* item = Menus::ItemAs<PicturePluginMenu>(QStringLiteral("MPicPluginItem"), index);
        if (!item) return nullptr;
        std::shared_ptr<GraphicsPlugin> plugin = item->GetPluginObj();
        if (!plugin) return nullptr;
        // The task gets no picture of its own and so edits the one its run is given.
        return std::make_shared<TPicEditExecuteImgPlugin>(nullptr, std::move(plugin));
    };
}

} // namespace kavio::PluginsSetup
