/*
 * Prepares a plug-in item and installs it last, since the bar finds the set's template by the name
 * given here.
 */
#include "app/menus/MPicPluginItem.h"

#include "app/menus/MenuBarItems.h"

namespace kavio {

MPicPluginItem::MPicPluginItem() {
    SetName(QStringLiteral("MPicPluginItem"));
    AutoEnable = true;
    Index = 0;
    SetCaption(QStringLiteral("(Plugin)"));
    setVisible(true);
    SetShortcutText(QString());
    Items::InstallInApplicationBar(this);
}

} // namespace kavio
