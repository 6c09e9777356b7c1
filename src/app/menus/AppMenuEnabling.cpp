/*
 * Sets the state of the application's own menu items during an enabling pass. Install registers
 * Event_EnableMenuItems with Menus; the step works through a single MenuLookup, first switching
 * items on and hiding others, then rebuilding the window and folder lists, and last showing or
 * hiding the developer items by OptionDown. The key probe behind OptionDown is shared state that
 * SetKeyState replaces.
 */
#include "app/menus/AppMenuEnabling.h"

#include "core/input/KeyState.h"
#include "folderview/commands/ofi/ViewerOFIHooks.h"
#include "messages/MC.h"
#include "runtime/menus/MenuLookup.h"
#include "runtime/menus/Menus.h"
#include "viewers/KavioViewersMng.h"
#include "widgets/windows/WindowList.h"

#include <initializer_list>

namespace kavio::AppMenuEnabling {

namespace {

using Names = std::initializer_list<const char*>;

QString N(const char* name) { return QString::fromLatin1(name); }

// Null until SetKeyState stores a probe. OptionDown reads it at each call, so a replacement counts
// from the next query on, without a new Install.
std::shared_ptr<const KeyState>& Keys() {
    static std::shared_ptr<const KeyState> keys;
    return keys;
}

// Alt, or Shift where the window manager takes Alt for itself.
bool OptionDown() {
    // This copy of the pointer keeps the probe alive for the call, even if SetKeyState replaces
    // the stored one meanwhile.
    const std::shared_ptr<const KeyState> keys = Keys() ? Keys() : SystemKeyState();
    return keys->OptionOrShiftDown();
}

void EnableAll(const MenuLookup& m, Names names) {
    for (const char* name : names) m.Enable(N(name));
}

// Need raises when the bar has no such item, so a name hidden here must keep its row in the menu
// tables.
void HideAll(const MenuLookup& m, Names names) {
    for (const char* name : names) m.Need(N(name)).setVisible(false);
}

} // namespace

void Event_EnableMenuItems() {
    const MenuLookup m;
    EnableAll(m, {"MAppPref", "FileNew", "FileNewPick", "FileQuit", "FilePaper"});
    m.Need(N("FileInfo")).SetChecked(ViewerOFIHooks::IsInfoWindowVisible());
    m.Enable(N("EditClipBoard"));
    HideAll(m, {"ViewCustomiseToolBar", "MPicColorHSV", "MPicFilter", "MPicCIMotionBlur"});
    // The renamer's rule language and windows are Japanese: a language
    // without its own table reads English, so only Japanese shows it.
    if (MC::ActiveLanguage() != QLatin1String("ja")) HideAll(m, {"OptionRenamer", "OptionSep2"});
    EnableAll(m, {"ViewGoHome", "ViewGoFolder", "ViewPickupFolder", "ViewFavoriteFolder", "ViewDesktop",
                  "ViewComputer", "ViewGoTrash", "SlidePrefe"});
    // Set both ways, so the item is disabled again once the last window has closed.
    m.SetEnabled(N("WindowShowAll"), !WindowList::FrontToBack().isEmpty());
    KavioViewersMng::CreateWindowMenu(m.Need(N("WindowMenu")).EnsureSubmenu());
    KavioViewersMng::CreateFavoriteMenu(m.Need(N("ViewFavorite")).EnsureSubmenu());
    // The Go table gives ViewRecentFolder no rows, so its submenu may first have to be made before
    // the builder can fill it.
    KavioViewersMng::CreateRecentMenu(m.Need(N("ViewRecentFolder")).EnsureSubmenu());
    m.SetEnabled(N("OptionOpenKavioLib"), true);
    // The key is asked afresh for every item, as it may change in between.
    for (const char* name : {"OptionDebugMenutitle", "OptionOpenSandbox", "ShowMemWin", "ShowLog", "ShowCashView",
                             "OptionKavioScript"}) {
        m.Need(N(name)).setVisible(OptionDown());
    }
    // OptionDebugMenutitle is left out: it appears with the others but is not enabled here. The
    // rest are enabled whether or not the key is down; the key decides their visibility alone.
    EnableAll(m, {"OptionOpenSandbox", "ShowMemWin", "ShowLog", "ShowCashView", "OptionKavioScript"});
}

void Install() { Menus::SetApplicationEnabler(&Event_EnableMenuItems); }

void SetKeyState(std::shared_ptr<const KeyState> keys) { Keys() = std::move(keys); }

} // namespace kavio::AppMenuEnabling
