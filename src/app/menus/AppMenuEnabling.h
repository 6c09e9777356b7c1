// AppMenuEnabling: the application's share of every menu enabling pass,
// whichever window is in front and also with none: it switches on the
// commands the application handles (preferences, new window and pick-up
// list, quit, page setup, the clipboard window, the Go items, slideshow
// settings, the library folder, the developer items), checks the
// file-information item while that window is shown, hides the items that
// never show (customise toolbar, colour adjustment, apply filter, motion
// blur) and, under English, the batch renamer with the separator below it,
// shows the developer items only while Option (Alt, or Shift) is held, enables "bring
// all to front" only while a window is open, and rebuilds the Window,
// Favourites and Recent Folders menus. It never reads the front window, the
// clipboard or the selection. An item whose command is not bound yet stays
// disabled (MenuLookup).
//
// Main thread only. Catches nothing: a missing item (NilObjectException) or
// an error of a menu builder ends the step there, the items changed so far
// keep their state, and the error reaches the enabling pass.
#pragma once

#include <memory>

namespace kavio {

class KeyState;

namespace AppMenuEnabling {

// The step itself (App.Event_EnableMenuItems).
void Event_EnableMenuItems();
// Makes it the application's enabling step (Menus::SetApplicationEnabler).
void Install();

// The probe of the Option key; SystemKeyState() unless replaced. nullptr
// restores the system's.
void SetKeyState(std::shared_ptr<const KeyState> keys);

} // namespace AppMenuEnabling
} // namespace kavio
