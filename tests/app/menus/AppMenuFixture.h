// The program's menu bar, built in Japanese and registered as the
// application's bar while it lives, and a window to show it in.
#pragma once

#include "support/QtPrinters.h"
#include "support/ScopedLanguage.h"
#include "app/menus/Menu.h"
#include "runtime/menus/Menus.h"

#include <QtTest/QTest>
#include <QtWidgets/QMainWindow>

namespace kavio::test {

struct AppMenu {
    AppMenu() { Menus::SetMenuBar(&menu); }
    ~AppMenu() { Menus::ResetForTesting(); }
    ScopedLanguage japanese;
    int reset = (Menus::ResetForTesting(), 0);
    Menu menu;
};

// Shows the bar in the window, makes the window active and has the enabling
// pass run before shortcuts are matched; whether the window became active.
inline bool ShowInActiveWindow(Menu& menu, QMainWindow& window) {
    Menus::InstallShortcutPass();
    menu.ShowIn(&window);
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

} // namespace kavio::test
