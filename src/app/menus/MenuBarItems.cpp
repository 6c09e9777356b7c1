/*
 * Looks up items on the application's bar by name and, for the item sets, by index, without
 * keeping pointers between calls. The plain accessors are generated from the list in the header;
 * InstallInApplicationBar goes the other way and adds a member to the bar.
 */
#include "app/menus/MenuBarItems.h"

#include "picture/edit/PictureFilterMenu.h"
#include "runtime/RuntimeException.h"
#include "runtime/menus/MenuBar.h"
#include "runtime/menus/Menus.h"
#include "scripting/plugins/PicturePluginMenu.h"
#include "viewers/FileMenuItem.h"

namespace kavio::Items {

// The name serves twice, as the function and, through #name, as the lookup text: MPicResize()
// searches for "MPicResize". A name in the list must therefore match the menu table to the letter.
#define KAVIO_MENU_ITEM_DEFINITION(name)                                                                           \
    MenuItem* name() { return Menus::Item(QStringLiteral(#name)); }
KAVIO_MENU_ITEMS(KAVIO_MENU_ITEM_DEFINITION)
#undef KAVIO_MENU_ITEM_DEFINITION

FileMenuItem* MPlaceDir() { return Menus::ItemAs<FileMenuItem>(QStringLiteral("MPlaceDir"), 0); }

PictureFilterMenu* MPicFilterItem(int64_t index) {
    return Menus::ItemAs<PictureFilterMenu>(QStringLiteral("MPicFilterItem"), index);
}

PicturePluginMenu* MPicPluginItem(int64_t index) {
    return Menus::ItemAs<PicturePluginMenu>(QStringLiteral("MPicPluginItem"), index);
}

void InstallInApplicationBar(MenuItem* member) {
    MenuBar* bar = Menus::CurrentBar();
    if (!bar) throw NilObjectException(QStringLiteral("No application menu bar for ") + member->Name());
    bar->InstallClone(member);
}

} // namespace kavio::Items
