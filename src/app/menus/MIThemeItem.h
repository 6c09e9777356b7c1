// MIThemeItem: the View menu's theme item. Its submenu shows the entries of
// the theme menu that KavioThemeMng keeps (MITheme): the default theme, a
// separator, then the other themes; the current theme carries the check
// mark, and choosing an entry applies its theme through the entry.
//
// In every enabling pass the item brings its submenu up to date: it is
// rebuilt only when the theme menu holds other entries than those shown
// (after a new scan), and each entry takes its check mark and enabled state
// from its MITheme. The item is enabled while it has entries.
//
// Main thread only. Errors of applying a theme pass to the menu dispatch.
#pragma once

#include "runtime/menus/MenuItem.h"
#include "style/MITheme.h"

#include <vector>

namespace kavio {

class MIThemeItem : public MenuItem {
    Q_OBJECT
public:
    explicit MIThemeItem(QObject* parent = nullptr);

    void EnableMenu() override;

private:
    void Rebuild(const std::vector<MenuEntryRef>& entries);
    std::vector<MenuEntryRef> shown_;
};

} // namespace kavio
