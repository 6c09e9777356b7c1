// Menu: the program's one menu bar, shared by the application and all its
// windows. The constructor runs the builders in order; each builds one whole
// menu from its table (MenuTables) and appends it to the bar: Untitled0 the
// File menu, Untitled1 Edit, Untitled2 View, Untitled3 Go, Untitled4 Picture,
// Untitled5 Option, Untitled6 Window and Untitled7 Help.
//
// A menu title carries its Alt mnemonic, the table's letter, in both
// languages ("&File", "ファイル(&F)").
//
// Building an item: make it of its class, set name, auto-enable, index (sets
// of same-named items only), caption (from the catalogue in the current
// language, or the table's literal), visible, and the shortcut (not for
// separators and submenu titles); then append it to its menu or submenu,
// looked up on the bar by name afresh for every item, so display order is
// creation order. The quit and preferences items are plain items carrying
// Qt's quit and preferences roles; the close-all item is an MIAutoHidden;
// the theme item shows the theme menu (MIThemeItem). Enabled and checked
// states, icons and tags are left to the enabling passes and to the label
// menu (AppLabelMenu). The Location submenu's placeholder is a FileMenuItem
// and the templates of the saved-filter and plug-in sets a PictureFilterMenu
// and a PicturePluginMenu, all three with Index 0.
//
// Main thread only; needs the QApplication. A builder raises
// NilObjectException when a menu or submenu title is not found on the bar;
// the constructor then stops and passes it on.
#pragma once

#include "app/menus/MenuTables.h"
#include "runtime/menus/MenuBar.h"

namespace kavio {

class Menu : public MenuBar {
    Q_OBJECT
public:
    explicit Menu(QObject* parent = nullptr);

    // The application's bar: made on first use and registered with Menus;
    // deleted when the application is about to quit.
    static Menu* Instance();

    void Untitled0();
    void Untitled1();
    void Untitled2();
    void Untitled3();
    void Untitled4();
    void Untitled5();
    void Untitled6();
    void Untitled7();

protected:
    // Builds one menu from its table.
    void Build(const MenuTables::Table& table);
};

} // namespace kavio
