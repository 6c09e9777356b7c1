// The rows of the menu bar's eight menus, as data: every item
// with its name, class, caption, shortcut and auto-enable flag in display
// order. Menu's builders make the items from them. Constant; any thread.
#pragma once

#include <QtCore/QString>
#include <cstdint>
#include <vector>

namespace kavio::MenuTables {

// FileItem: a FileMenuItem (the Location submenu's placeholder); Filter and
// Plugin: the templates of the saved-filter and plug-in item sets.
enum class ItemClass { Plain, AutoHidden, Quit, Prefs, Theme, FileItem, Filter, Plugin };

struct Row {
    const char* name;
    // The catalogue entry of the caption, or nullptr for the literal.
    QString (*caption)(const QString& language);
    const char* literal; // "-" for a separator, "(Label 7)", ...
    const char* shortcut; // "" for none
    bool autoEnable;
    int64_t index;         // -1: not in a set of same-named items
    const char* submenu;   // the submenu title the item goes in; nullptr for the menu itself
    ItemClass itemClass;
    bool isSubmenuTitle;
};

struct Table {
    const char* titleName;
    // The letter that opens the menu with Alt, in every language.
    char mnemonic;
    // The catalogue entry of the title.
    QString (*titleCaption)(const QString& language);
    std::vector<Row> rows; // a submenu's rows follow its title's row
    bool titleAutoEnable = false;
};

const Table& FileMenu();
const Table& EditMenu();
const Table& ViewMenu();
const Table& GoMenu();
const Table& PictureMenu();
const Table& OptionMenu();
const Table& WindowMenu();
const Table& HelpMenu();

} // namespace kavio::MenuTables
