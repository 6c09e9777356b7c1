// QuitKey: the quit key (File > Quit's shortcut, Ctrl+Q) works from every
// window of the program. The menu bar's shortcuts are the application's,
// and a modal dialog blocks them: without this, Ctrl+Q typed in a modal
// dialog, or in a window that belongs to one (a plug-in's script editor),
// would do nothing. While a modal window is up, the quit key is taken before
// any shortcut and runs the quit command, which asks the windows with
// unsaved work as always; without one the menu bar's shortcut runs it.
//
// Installed once on the application (Install). A filter installed later (a
// script's own watch for the quit key) sees the key first.
//
// Main thread only. Nothing here raises; what the quit raises reaches the
// application's handling of unexpected exceptions.
#pragma once

class QKeyEvent;

namespace kavio::QuitKey {

// Whether the key press is the quit command's shortcut.
bool IsQuitKey(const QKeyEvent& key);
// Installs the application's filter; idempotent. Needs the QApplication.
void Install();

} // namespace kavio::QuitKey
