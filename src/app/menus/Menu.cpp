/*
 * Builds the menu bar from the tables in MenuTables. The constructor calls the builders in bar
 * order; they pass their tables to Build, which appends the title and then makes, fills in and
 * attaches one item per row. Instance holds the shared bar and registers it with Menus, through
 * which items are later found by name. It needs the application object, as it connects to qApp.
 */
#include "app/menus/Menu.h"

#include "app/menus/MIThemeItem.h"
#include "picture/edit/PictureFilterMenu.h"
#include "scripting/plugins/PicturePluginMenu.h"
#include "viewers/FileMenuItem.h"
#include "core/input/MIAutoHidden.h"
#include "runtime/RuntimeException.h"
#include "runtime/menus/MenuItem.h"
#include "runtime/menus/Menus.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <memory>

namespace kavio {

namespace {

using MenuTables::ItemClass;
using MenuTables::Row;

// The caller owns the result. Quit, Prefs and Plain all give a MenuItem and differ in the Qt role
// alone; a submenu title is Plain too unless its row names another class.
MenuItem* MakeItem(ItemClass itemClass) {
    switch (itemClass) {
    case ItemClass::AutoHidden:
        return new MIAutoHidden();
    case ItemClass::Theme:
        return new MIThemeItem();
    case ItemClass::Quit: {
        auto* item = new MenuItem();
        item->setMenuRole(QAction::QuitRole);
        return item;
    }
    case ItemClass::Prefs: {
        auto* item = new MenuItem();
        item->setMenuRole(QAction::PreferencesRole);
        return item;
    }
    case ItemClass::FileItem:
        return new FileMenuItem();
    case ItemClass::Plugin:
        return new PicturePluginMenu();
    case ItemClass::Filter:
        return new PictureFilterMenu();
    case ItemClass::Plain:
        break;
    }
    auto* item = new MenuItem();
    // Qt's default role guesses from the text and may move an item to the application menu on
    // macOS; NoRole keeps it where the table puts it.
    item->setMenuRole(QAction::NoRole);
    return item;
}

[[noreturn]] void NotFound(const char* what) {
    throw NilObjectException(QStringLiteral("Menu: no menu named ") + QString::fromLatin1(what));
}

} // namespace

Menu::Menu(QObject* parent) : MenuBar(parent) {
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
    Untitled4();
    Untitled5();
    Untitled6();
    Untitled7();
}

Menu* Menu::Instance() {
    // The QPointer turns null when the bar is deleted, so the static does not dangle; a call after
    // that would build and register a new bar.
    static QPointer<Menu> instance;
    if (!instance) {
        instance = new Menu();
        Menus::SetMenuBar(instance);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, instance, &QObject::deleteLater);
    }
    return instance;
}

void Menu::Untitled0() { Build(MenuTables::FileMenu()); }

void Menu::Untitled1() { Build(MenuTables::EditMenu()); }

void Menu::Untitled2() { Build(MenuTables::ViewMenu()); }

void Menu::Untitled3() { Build(MenuTables::GoMenu()); }

void Menu::Untitled4() { Build(MenuTables::PictureMenu()); }

void Menu::Untitled5() { Build(MenuTables::OptionMenu()); }

void Menu::Untitled6() { Build(MenuTables::WindowMenu()); }

void Menu::Untitled7() { Build(MenuTables::HelpMenu()); }

void Menu::Build(const MenuTables::Table& table) {
    auto* title = new MenuItem();
    title->SetName(QString::fromLatin1(table.titleName));
    title->AutoEnable = table.titleAutoEnable;
    title->SetMnemonic(QLatin1Char(table.mnemonic));
    title->SetCaption(table.titleCaption(QString()));
    title->setVisible(true);
    title->SetShortcutText(QString());
    // The title must be on the bar before the first row, because the loop finds it there by name.
    Append(title);

    for (const Row& row : table.rows) {
        // Owned here until release() hands it to its parent, so an exception on the way, such as
        // the one from NotFound, frees it.
        std::unique_ptr<MenuItem> item(MakeItem(row.itemClass));
        item->SetName(QString::fromLatin1(row.name));
        item->AutoEnable = row.autoEnable;
        // A row's -1 leaves the item's own Index alone; 0 is a real index, used for example by the
        // templates of the item sets.
        if (row.index >= 0) item->Index = row.index;
        // The caption function wins over the literal. A separator row is marked by its "-" caption
        // alone, so this must come before the isSeparator test below.
        item->SetCaption(row.caption ? row.caption(QString()) : QString::fromUtf8(row.literal));
        // The caption the close-all item takes back at every pass.
        if (auto* hidden = dynamic_cast<MIAutoHidden*>(item.get())) hidden->DefaultText = item->Caption();
        item->setVisible(true);
        if (!row.isSubmenuTitle && !item->isSeparator()) item->SetShortcutText(QString::fromLatin1(row.shortcut));

        MenuItem* parent = FindChild(QString::fromLatin1(table.titleName));
        if (!parent) NotFound(table.titleName);
        if (row.submenu) {
            // FileSaveSeve, for example, is placed by finding UntitledMenu23 and then FileExport
            // under it; the submenu's own row must therefore come earlier in the table.
            parent = parent->FindChild(QString::fromLatin1(row.submenu));
            if (!parent) NotFound(row.submenu);
        }
        parent->Append(item.release());
    }
}

} // namespace kavio
