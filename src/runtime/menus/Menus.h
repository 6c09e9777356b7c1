// Menus: the application's side of the runtime's menus: the one menu bar,
// the application's handler table and enabling step, the front window, the
// dispatch of a chosen item and the enabling pass.
//
// Dispatch. A chosen item first runs its class's Action; when that does not
// handle it, the handler of the item's name in the front window's table runs
// (with the item's Index), and when there is none or it answers false, the
// application's handler of that name. An item without a name goes no
// further than its class.
//
// Enabling pass, run before a menu of the bar opens and before a key that a
// shortcut of the bar starts with is matched (an application event filter on
// ShortcutOverride, InstallShortcutPass):
//  1. every item is enabled exactly when its AutoEnable is on and, for an
//     item without a submenu, the front window or the application has a
//     handler of its name: an item nothing serves yet stays disabled (the
//     menu titles of the bar are left enabled all along: see 5);
//  2. every item's class runs its EnableMenu, in display order;
//  3. the application's enabling step;
//  4. the front window's enabling step;
//  5. a submenu title left disabled is enabled when one of its visible
//     children is enabled; the menu titles of the bar are always enabled.
// Check marks, captions and visibility are left to the steps. A step that
// raises does not stop the later ones; the first error is raised again once
// the pass is over. A pass started from inside a pass does nothing.
//
// The front window is the active window unless SetFrontWindowSource says
// otherwise.
//
// Main thread only. Dispatch passes on what a handler raises; a lookup of the
// wrong class raises IllegalCastException.
#pragma once

#include "runtime/RuntimeException.h"
#include "runtime/menus/MenuBar.h"
#include "runtime/menus/MenuHandlers.h"
#include "runtime/menus/MenuItem.h"

#include <QtCore/QString>
#include <cstdint>
#include <functional>

class QKeyEvent;
class QWidget;

namespace kavio {
class MenuWindow;
}

namespace kavio::Menus {

// The application's menu bar (not owned); nullptr for none.
void SetMenuBar(MenuBar* bar);
MenuBar* CurrentBar();

// The item of the application's bar with this name (and index); nullptr when
// there is no bar or no such item.
MenuItem* Item(const QString& name);
MenuItem* Item(const QString& name, int64_t index);
// The same as its class T; nullptr for none, IllegalCastException when the
// item is of another class.
template <class T>
T* ItemAs(const QString& name);
template <class T>
T* ItemAs(const QString& name, int64_t index);

MenuHandlers& ApplicationHandlers();
// Whether a command of the item's name can run: it has a submenu, or the
// front window's share (nullptr for none) or the application has a handler
// of its name.
bool IsServed(const MenuItem& item, const MenuWindow* frontWindow);
// The application's enabling step; empty for none.
void SetApplicationEnabler(std::function<void()> enabler);

using FrontWindowSource = std::function<QWidget*()>;
// Empty restores the default (QApplication::activeWindow).
void SetFrontWindowSource(FrontWindowSource source);
QWidget* FrontWindow();

// Runs the chosen item's command as above; true when something handled it.
bool Dispatch(MenuItem* item);
// The front window the command being dispatched went to, as it was when the
// command was chosen (a window's handler may have closed it since: then
// nullptr); outside a dispatch, the front window now.
QWidget* CommandWindow();

void RunEnablingPass();
// Whether a key press could start one of the bar's shortcuts.
bool StartsShortcut(const QKeyEvent& event);
// Whether a key press is the (first key of the) shortcut of the item named
// `name` (keypad or not); false for an item missing or without a shortcut.
bool IsShortcutOf(const QString& name, const QKeyEvent& event);
// Installs the application event filter that runs the pass before shortcuts
// are matched. Idempotent; needs the QApplication.
void InstallShortcutPass();

// Called by MenuItem when an item joins a menu.
void ItemAdded(MenuItem* item);

// Back to no bar, no application handlers, enabler or front-window source.
void ResetForTesting();

[[noreturn]] void ThrowWrongClass(const QString& name);

template <class T>
T* ItemAs(const QString& name) {
    MenuItem* item = Item(name);
    if (!item) return nullptr;
    if (auto* typed = dynamic_cast<T*>(item)) return typed;
    ThrowWrongClass(name);
}

template <class T>
T* ItemAs(const QString& name, int64_t index) {
    MenuItem* item = Item(name, index);
    if (!item) return nullptr;
    if (auto* typed = dynamic_cast<T*>(item)) return typed;
    ThrowWrongClass(name);
}

} // namespace kavio::Menus
