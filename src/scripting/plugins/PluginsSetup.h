// PluginsSetup: puts the graphics plug-ins into the program: registers the
// plug-in edit task with the archive service and gives the folder windows'
// and the clipboard viewer's command table the plug-in task of a chosen
// Picture ▸ Plug-ins item (MPicPluginItem by index; none for an item that
// is gone or bound to nothing usable).
//
// Main thread, at start-up, after the menu bar's commands are known.
#pragma once

namespace kavio::PluginsSetup {

void Install();

} // namespace kavio::PluginsSetup
