// MenuItem: one item of the menu bar, as a QAction. Besides the action's
// caption, shortcut, enabled, checked and visible states and icon, it has
// the runtime's own properties:
//  - Name: the command's name (the QObject's objectName); commands, handler
//    tables and lookups address the item by it, ignoring letter case;
//  - Index: the item's place in a set of items sharing one name (the three
//    conversion items, the eight label items); 0 for a lone item;
//  - AutoEnable: on, every enabling pass enables the item whenever something
//    serves it (its class, the front window or the application); off, a pass
//    disables it and only an enabling step switches it on again;
//  - Tag: a value the program keeps with the item.
// The caption "-" makes a separator (shown as a line: its QAction text stays
// empty, Caption answers "-"). A check mark is set by code only
// (SetChecked; QAction::setChecked alone does nothing on an item never
// checked): choosing an item does not turn its mark over.
//
// Items form menus: Append gives an item a submenu (a QMenu the item owns,
// shown wherever the item is) and puts the child at its end; the children are
// the submenu's actions, including actions that other code adds to it.
//
// Item classes override EnableMenu (their own share of every enabling pass,
// run before the application's and the front window's) and Action (run first
// when the item is chosen; true ends the command there). Choosing an item
// goes to Menus::Dispatch.
//
// Main thread only. Nothing here raises. A child belongs to its parent's
// submenu and is deleted with it.
#pragma once

#include "runtime/Variant.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QAction>
#include <cstdint>
#include <memory>

class QMenu;

namespace kavio {

class MenuItem : public QAction {
    Q_OBJECT
public:
    explicit MenuItem(QObject* parent = nullptr);
    MenuItem(const QString& name, const QString& caption, QObject* parent = nullptr);
    ~MenuItem() override;

    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }
    int64_t Index = 0;
    bool AutoEnable = false;
    Variant Tag;

    // Sets the text; "-" makes the item a separator instead. The caption is
    // shown as it stands: a "&" in it is no keyboard mnemonic (QAction's
    // text() holds it doubled; Caption answers it as set).
    void SetCaption(const QString& caption);
    QString Caption() const;
    // The letter that opens a menu title with Alt (Alt+F for File), marked
    // in the text shown: the first time the caption holds the letter, in
    // either case, it is underlined ("&File"); a caption without it (a
    // Japanese one) shows it after itself in brackets ("ファイル(&F)"), as
    // Japanese menus write it. Null for none. Caption answers the caption
    // without the mark.
    void SetMnemonic(QChar letter);
    QChar Mnemonic() const { return mnemonic_; }
    // Sets or clears the check mark (an unchecked item shows no box).
    void SetChecked(bool checked);
    bool Checked() const { return isChecked(); }

    // The shortcut as the menu bar writes it ("Cmd+Shift+N"); empty for none.
    // Sets the action's key sequence through MenuShortcut.
    void SetShortcutText(const QString& text);
    const QString& ShortcutText() const { return shortcutText_; }

    // Puts the child at the end of this item's submenu (made on first use)
    // and gives the child to it.
    void Append(MenuItem* child);
    // Puts the child at a 0-based position of the submenu (at its end when
    // the position is outside) and gives the child to it.
    void Insert(int64_t position, MenuItem* child);
    // The submenu; nullptr until the item has one.
    QMenu* Submenu() const;
    // The submenu, made now when there is none.
    QMenu* EnsureSubmenu();
    // The number of children and the child at a 0-based position (nullptr
    // outside, or where the child is not a MenuItem).
    int64_t Count() const;
    MenuItem* Child(int64_t position) const;
    // The direct child with this name (letter case ignored); nullptr for none.
    MenuItem* FindChild(const QString& name) const;
    // The item whose submenu holds this one; nullptr for a menu title and
    // for an item not appended anywhere.
    MenuItem* ParentItem() const { return parentItem_; }

    // The item class's own enabling; nothing by default.
    virtual void EnableMenu() {}
    // The item class's own command; false (not handled) by default.
    virtual bool Action() { return false; }

private:
    QString shortcutText_;
    QChar mnemonic_;
    MenuItem* parentItem_ = nullptr;
    std::unique_ptr<QMenu> submenu_;
};

// The direct child of `actions` whose name equals `name` ignoring case.
MenuItem* FindItemNamed(const QList<QAction*>& actions, const QString& name);
// Whether two item names are the same command.
bool SameItemName(const QString& a, const QString& b);

} // namespace kavio
