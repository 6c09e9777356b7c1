// The Theme submenu of the View menu as data: the application shell's menu
// bar shows the entries, their check marks and runs their actions.
//
// MenuEntry is a plain menu item (text, name, tag, check mark, children; the
// text "-" makes a separator); MITheme is both the Theme submenu and each of
// its theme entries, an entry keeping its theme's index in its tag.
#pragma once

#include "runtime/Variant.h"

#include <QtCore/QString>
#include <memory>
#include <vector>

namespace kavio {

class MenuEntry;
using MenuEntryRef = std::shared_ptr<MenuEntry>;

class MenuEntry {
public:
    explicit MenuEntry(QString text = {}, QString name = {}) : Text(std::move(text)), Name(std::move(name)) {}
    virtual ~MenuEntry() = default;

    QString Text;
    QString Name;
    // Nil: no tag.
    Variant Tag;
    bool Checked = false;
    bool Enabled = true;

    bool IsSeparator() const { return Text == QLatin1String("-"); }

    int64_t Count() const { return int64_t(children_.size()); }
    // The entry at index (0 to Count() - 1); nullptr outside.
    MenuEntryRef Item(int64_t index) const;
    void Append(MenuEntryRef entry);
    void RemoveAll() { children_.clear(); }

    // The runtime's EnableMenu event: the shell calls it on every entry
    // before the menu shows.
    virtual void EnableMenu() {}
    // The runtime's Action event: the shell calls it when the entry is chosen.
    virtual bool Action() { return false; }

private:
    std::vector<MenuEntryRef> children_;
};

class MITheme : public MenuEntry {
public:
    using MenuEntry::MenuEntry;

    // On the submenu: rebuilds its entries (Default, a separator, then every
    // other theme in list order).
    virtual void Update();
    // On an entry with a tag: checked exactly when it is the current theme.
    virtual void Event_EnableMenu();
    // Applies the entry's theme; a failure is shown to the user, a success
    // redraws the viewers. Always False.
    virtual bool Event_Action();

    void EnableMenu() override { Event_EnableMenu(); }
    bool Action() override { return Event_Action(); }
};

using MIThemeRef = std::shared_ptr<MITheme>;

} // namespace kavio
