/*
 * Prepares a filter item and installs it last, since the bar finds the set's template by the name
 * given here.
 */
#include "app/menus/MPicFilterItem.h"

#include "app/menus/MenuBarItems.h"

namespace kavio {

MPicFilterItem::MPicFilterItem() {
    SetName(QStringLiteral("MPicFilterItem"));
    AutoEnable = false;
    Index = 0;
    SetCaption(QStringLiteral("(Filter)"));
    setVisible(true);
    SetShortcutText(QString());
    Items::InstallInApplicationBar(this);
}

} // namespace kavio
