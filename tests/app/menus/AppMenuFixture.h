// The program's menu bar, built in Japanese and registered as the
// application's bar while it lives.
#pragma once

#include "support/QtPrinters.h"
#include "support/ScopedLanguage.h"
#include "app/menus/Menu.h"
#include "runtime/menus/Menus.h"

namespace kavio::test {

struct AppMenu {
    AppMenu() { Menus::SetMenuBar(&menu); }
    ~AppMenu() { Menus::ResetForTesting(); }
    ScopedLanguage japanese;
    int reset = (Menus::ResetForTesting(), 0);
    Menu menu;
};

} // namespace kavio::test
